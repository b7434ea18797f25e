// Fixture for scripts/check-msvc-sources.js --self-test: each marked line must be
// reported with the rule named, and no other line. Never compiled.
#include <unistd.h> // expect: posix-header
#include <sys/wait.h> // expect: posix-header
#include <sys/stat.h>
#include <cstdio>
#pragma GCC diagnostic ignored "-Wshadow" // expect: pragma

extern "C" __attribute__((visibility("default"))) int notAPlugin() { return 7; } // expect: attribute
#define EXPORT __attribute__((visibility("default"))) // expect: attribute
[[gnu::always_inline]] inline int fast() { return 1; } // expect: gnu-attribute

int gnu(int n)
{
    typeof(n) copy = n; // expect: typeof
    unsigned __int128 wide = 0; // expect: int128
    if (__builtin_expect(n > 0, 1)) // expect: builtin
        n = __builtin_popcount(copy); // expect: builtin
    int x = ({ // expect: statement-expression
        int y = n;
        y + 1;
    });
    switch (n) {
    case 1 ... 3: // expect: case-range
        break;
    }
    int z = n ?: 4; // expect: elvis
    return x + z + static_cast<int>(wide);
}

void* lookup(void* module)
{
    FILE* pipe = popen("nm -D x.so", "r"); // expect: posix-call
    pclose(pipe); // expect: posix-call
    ::close(3); // expect: posix-call
    const char* home = std::getenv("HOME"); // expect: crt-deprecated
    char buffer[16];
    std::sprintf(buffer, "%d", isatty(0)); // expect: crt-deprecated, posix-call
    (void)home;
    (void)module;
    return lookupSymbol("_ZN6Corvex6Plugin12CorvexPluginC1Ev"); // expect: itanium
}

#if defined(__linux__) || defined(_WIN32)
int either = __builtin_ctz(4); // expect: builtin
#endif
#if FEATURE_UNKNOWN_HERE
int maybe = __builtin_ctz(8); // expect: builtin
#endif

#include <sys/param.h> // expect: posix-header
#include <sys/random.h> // expect: posix-header
#include <endian.h> // expect: posix-header

ssize_t readSome(int fd, char* to, int n); // expect: posix-type

bool plain(const char* path, struct stat& st, int fd, int n)
{
    if (unlink(path) != 0) // expect: posix-call
        return false;
    close(fd); // expect: posix-call
    char name[n]; // expect: vla
    double turn = 2 * M_PI; // expect: math-constant
    (void)name, (void)turn;
    return S_ISREG(st.st_mode); // expect: posix-macro
}
