// Fixture for scripts/check-msvc-sources.js --self-test: what Visual Studio does
// not compile, or compiles without complaint. Nothing here may be reported.
#if defined(_WIN32)
#  include <windows.h>
#  include <io.h>
#else
#  include <dlfcn.h>
#  include <unistd.h>
#endif
#include <sys/stat.h>
#include <vector>

#if defined(_MSC_VER)
#  define EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#  define EXPORT __attribute__((visibility("default")))
#  pragma GCC diagnostic ignored "-Wshadow"
#endif

#ifdef __GNUC__
// `!!` turns a nonzero value into 1 so that it can equal the expected 1: for x = 4, `!!(x)` is 1.
#  define LIKELY(x) __builtin_expect(!!(x), 1)
#else
#  define LIKELY(x) (x)
#endif

#if !defined(_MSC_VER) && !defined(_WIN32)
static const char* names[] = {"_ZN6Corvex6Plugin12CorvexPluginC1Ev"};
#elif defined(_MSC_VER)
static const char* names[] = {"??0CorvexPlugin@Plugin@Corvex@@QEAA@XZ"};
#else
// Windows without _MSC_VER, as with MinGW, where GCC's name mangling applies.
static const char* names[] = {"_ZN6Corvex6Plugin12CorvexPluginC1Ev"};
#endif

#ifndef _WIN32
#  include <pthread.h>
#endif

#if defined(__clang__) || \
    defined(__GNUC__)
int x = __builtin_popcount(3);
#endif

struct File {
    bool close(); // a member, not ::close
    int read(char* to, int n);
};
bool File::close() { return true; }

void calls(File& f, std::vector<int>& v)
{
    f.close();
    f.read(nullptr, 0);
    v.push_back({1});
    call({1, 2, 3});
    // The lambda puts a semicolon inside `({`, yet this is an initializer list, {1, 2}, not a
    // statement expression.
    call({[] { return 1; }(), 2});
    int million = 1'000'000;
    char quote = '"';
    const char* text = "__attribute__ in a string, ({ x; }) too";
    // Only `)"` ends the raw string, so the quotes within it are plain text.
    const char* raw = R"(__builtin_trap() "quoted" )";
    // __attribute__((unused)) in a comment; _ZN3foo; popen(
    /* typeof(x) __int128 */
    (void)million, (void)quote, (void)text, (void)raw;
#if defined(_WIN32)
    _isatty(_fileno(stdin));
#else
    isatty(fileno(stdin));
#endif
}

#include <cstdlib>
#include <iterator>
#include <numbers>

constexpr int kSlots = 4;
// The parameters differ only in case; both are compile-time constants, so neither array has a
// run-time bound.
template <int Count, int count>
struct Ring {
    int items[Count];
    int more[count * 2];
};

struct Handle {
    void close();
    void unlink();
    ~Handle() { close(); }
};

int fine(bool ok, int x, Handle& h, std::ptrdiff_t n)
{
    // A const int initialised with a constant is itself a constant expression: `name` has a fixed
    // 8 bytes and `copy` 16.
    const int size = 8;
    char name[size];
    char slots[kSlots + 1];
    char copy[sizeof(name) * 2];
    int values[] = {1, 2};
    h.close();
    h.unlink();
    (void)n, (void)slots, (void)copy, (void)values;
    double turn = 2 * std::numbers::pi;
    return (ok ? ::abs(x) : 0) + static_cast<int>(turn) + static_cast<int>(std::size(name));
}

struct Loaded {
    bool close(int why);
    ~Loaded()
    {
        // Class scope is searched first, so this unqualified call is the member, though ::close
        // takes one int too.
        if (!close(1))
            return;
    }
};
