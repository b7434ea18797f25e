#!/usr/bin/env bash
# Compiles, syntax only, with clang in MSVC mode (--target=x86_64-pc-windows-msvc,
# -fms-compatibility: _MSC_VER and _WIN32 defined, __GNUC__ not), every project
# source the Visual Studio build compiles, each with its target's definitions as
# the msvc-ci preset sets the project up (scripts/preset-layout.sh), and the
# sources only Visual Studio builds (tests/windows). Errors here: the warnings
# cl.exe gives at /W4, which msvc-ci makes errors (shadowing, unreferenced
# parameters and locals, unreachable code, conversions that lose data,
# signed/unsigned comparisons); GNU extensions (-Wpedantic: variable-length
# arrays, statement expressions, "?:" with its middle left out, case ranges); a
# POSIX header (each one below is an #error, first on the include path); and
# what clang takes in MSVC mode without a word (__attribute__, __builtin_*,
# __int128, __typeof__), searched for in each source's preprocessed text.
# scripts/msvc-mode/compile-all.js compiles, and names the cl.exe warning of each
# error; the headers every source reads (scripts/msvc-mode/prelude.h) are
# compiled once into a precompiled header.
#
# What it cannot see: the standard library and the Windows SDK are mingw-w64's,
# not Visual Studio's (a POSIX or deprecated CRT call, C4996, passes); clang's
# warnings are not cl.exe's; nothing is linked.
#
# Usage: scripts/check-msvc-mode.sh            a fixture it must refuse, then every source
#        scripts/check-msvc-mode.sh FILE...    these files
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows >/dev/null # mingw-w64's headers
scripts/install-deps.sh >/dev/null         # clang, GoogleTest, fmt, GLFW and Dear ImGui's headers

gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
cxx=/usr/lib/gcc/x86_64-w64-mingw32/$gcc_version-posix/include/c++
[ -d "$cxx" ] || cxx=/usr/lib/gcc/x86_64-w64-mingw32/$gcc_version/include/c++
tools=build/hosted-ci-tools
# Only the third-party headers' own folders, never the rest of /usr/include.
inc=$tools/msvc-mode-include
posix=$tools/msvc-mode-posix
mkdir -p "$inc" "$posix/sys"
for d in gtest gmock fmt GLFW; do ln -sfn "/usr/include/$d" "$inc/$d"; done
# The POSIX headers mingw-w64 has, and others Windows lacks: each one an #error
# once the prelude (read with __GNUC__, as mingw-w64's own headers need) is done.
for h in unistd dirent pthread dlfcn poll termios strings libgen spawn semaphore syslog pwd grp glob fnmatch sched \
  execinfo link elf cxxabi netdb ifaddrs langinfo ucontext err getopt endian byteswap alloca sys/{file,mman,wait,\
socket,time,resource,ioctl,select,un,uio,utsname,prctl,syscall,statvfs,times,sysinfo,inotify,epoll,eventfd,\
signalfd,param,random,cdefs,unistd,fcntl}; do
  printf '#ifdef __GNUC__\n#include_next <%s.h>\n#else\n#error "<%s.h> is POSIX: Windows lacks it; %s"\n#endif\n' \
    "$h" "$h" "include it only where _WIN32 is not defined" > "$posix/$h.h"
done

base=(
  --target=x86_64-pc-windows-msvc -std=c++20 -fms-compatibility -nostdinc++
  -isystem "$posix" -isystem "$cxx" -isystem "$cxx/x86_64-w64-mingw32" -isystem /usr/x86_64-w64-mingw32/include
  -isystem "$inc" -isystem /usr/include/imgui -isystem /usr/include/imgui/backends -isystem /usr/include/stb
  -DFMT_HEADER_ONLY=1 -DNDEBUG
  # As the msvc presets' toolchain defines it for every translation unit.
  -D_DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR
  -Wno-#warnings -Wno-builtin-macro-redefined
)
pch=$tools/msvc-mode-prelude.pch
clang++ "${base[@]}" -fpch-instantiate-templates -x c++-header scripts/msvc-mode/prelude.h -o "$pch"
flags=(
  "${base[@]}" -fsyntax-only -include-pch "$pch"
  -Werror -Wall -Wextra -Wshadow-all -Wunreachable-code-aggressive -Wsign-compare
  -Wshorten-64-to-32 -Wimplicit-int-conversion -Wfloat-conversion -Wimplicit-float-conversion
  -Wimplicit-int-float-conversion -Wmicrosoft -Wpedantic -ferror-limit=0
)

compile_all=(node scripts/msvc-mode/compile-all.js)
[ $# -eq 0 ] || exec "${compile_all[@]}" none "$PWD" "$@" -- "${flags[@]}"

# The check must refuse each line of the fixture marked "refused" (all in its
# _MSC_VER branch), and no other line.
fixture=scripts/msvc-mode/rejected.cpp
out=$("${compile_all[@]}" none "$PWD" "$fixture" -- "${flags[@]}" || true)
want=$(grep -n '// refused' "$fixture" | cut -d: -f1)
got=$(grep -oE 'rejected\.cpp:[0-9]+:([0-9]+: error|$)' <<<"$out" | cut -d: -f2 | sort -nu)
if [ "$want" != "$got" ]; then
  echo "$out"
  echo "check-msvc-mode: $fixture refused on lines" $got "but it must be on" $want
  exit 1
fi
echo "check-msvc-mode: $fixture refused on each of its $(wc -l <<<"$want") marked lines, and no other"

layout=$tools/layout-msvc-ci
scripts/preset-layout.sh msvc-ci "$layout"
"${compile_all[@]}" "$layout/compile_commands.json" "$PWD" tests/windows/*.cpp -- "${flags[@]}"
