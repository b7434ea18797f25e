// Fixture for scripts/check-msvc-mode.sh: only the _MSC_VER branch is wrong, as only Visual Studio
// would see. The check fails unless each line marked "refused", and no other, is refused.
// clang-format off
#include <string>

#if defined(_MSC_VER)
#include <unistd.h> // refused: a POSIX header
int narrowed(std::string& s) { return s.size(); } // refused: size_t to int loses bits (C4267)
int undeclared() { return notDeclaredAnywhere; } // refused
int gnu(int n, const char* text)
{
    char copy[n]; // refused: a variable-length array
    int x = ({ n + 1; }); // refused: a statement expression
    switch (n ?: 2) { // refused: "?:" without its middle
    case 1 ... 3: // refused: a case range
        break;
    }
    __attribute__((unused)) int z = 0; // refused: the text check's, as the next three
    __typeof__(n) w = n; // refused
    unsigned __int128 wide = 1; // refused
    const char* quoted = "__builtin_trap() and __attribute__ are in a string, not the code";
    return x + w + static_cast<int>(wide) + (copy[0] = text[0]) + __builtin_popcount(1u) + !quoted; // refused
}
#else // not compiled, as not by cl.exe
#include <unistd.h>
int gnu() { return __builtin_popcount(3u); }
#endif
