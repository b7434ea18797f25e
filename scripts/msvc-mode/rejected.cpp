// Fixture for scripts/check-msvc-mode.sh: only the _MSC_VER branch is wrong, as
// only Visual Studio would see. The check fails unless clang refuses this file.

#include <string>

#if defined(_MSC_VER)
static int narrowed(std::string& s) { return s.size(); } // size_t to int: loses bits (C4267)
static int undeclared() { return notDeclaredAnywhere; }
#else
static int narrowed(std::string& s) { return static_cast<int>(s.size()); }
static int undeclared() { return 0; }
#endif

int use()
{
    std::string s = "x";
    return narrowed(s) + undeclared();
}
