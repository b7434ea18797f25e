#!/usr/bin/env bash
# Compiles, syntax only, with clang in MSVC mode (--target=x86_64-pc-windows-msvc,
# -fms-compatibility: _MSC_VER and _WIN32 defined, __GNUC__ not), every project
# source that has an _MSC_VER branch: code that only Visual Studio compiles, which
# neither the Linux builds nor the mingw-w64 cross-build ever see. Warnings that
# stand in for /W4's (conversions that lose bits where long is 32 bits, unused
# parameters, shadowing, unreachable code) are errors, as /WX makes them.
#
# What it cannot see: there are no Visual Studio headers here, so the standard
# library and the Windows SDK are mingw-w64's (scripts/msvc-mode/prelude.h); clang
# accepts GCC syntax (__attribute__, __builtin_*) in MSVC mode too, which is why
# scripts/check-msvc-sources.js looks for that; and clang is not cl.exe: its
# warnings are not cl.exe's, and nothing is linked.
#
# Usage: scripts/check-msvc-mode.sh            the project's _MSC_VER sources, then
#                                              a fixture it must refuse
#        scripts/check-msvc-mode.sh FILE...    these files
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows >/dev/null # mingw-w64's headers
scripts/install-deps.sh >/dev/null         # clang, GoogleTest, fmt and Dear ImGui's headers

gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
cxx=/usr/lib/gcc/x86_64-w64-mingw32/$gcc_version-posix/include/c++
[ -d "$cxx" ] || cxx=/usr/lib/gcc/x86_64-w64-mingw32/$gcc_version/include/c++
# Only the third-party headers' own folders, never the rest of /usr/include.
inc=build/hosted-ci-tools/msvc-mode-include
mkdir -p "$inc"
for d in gtest gmock fmt; do ln -sfn "/usr/include/$d" "$inc/$d"; done

flags=(
  --target=x86_64-pc-windows-msvc -std=c++20 -fms-compatibility -fsyntax-only -nostdinc++
  -isystem "$cxx" -isystem "$cxx/x86_64-w64-mingw32" -isystem /usr/x86_64-w64-mingw32/include
  -isystem "$inc" -isystem /usr/include/imgui -DFMT_HEADER_ONLY=1
  -Wno-#warnings -Wno-builtin-macro-redefined -include scripts/msvc-mode/prelude.h
  -Werror -Wall -Wextra -Wshorten-64-to-32 -Wimplicit-int-conversion -Wsign-compare -Wshadow-all
  -Wunreachable-code-aggressive -Wmicrosoft
  -Ihost -Ihostsim -Iplugin -Iplugin/presets -Itests
  # What tests/CMakeLists.txt defines for the tests, with paths as on Windows.
  '-DROTAVO_MODULE_PATH="C:/build/bin/Release/Rotavo.dll"' '-DROTAVO_BUILD_DIR="C:/build"'
  '-DWRONG_API_MODULE_PATH="C:/build/bin/Release/wrong_api_module.dll"'
  '-DNO_EXPORTS_MODULE_PATH="C:/build/bin/Release/no_exports_module.dll"'
)

compile() {
  clang++ "${flags[@]}" "$1" 2>&1
}

status=0
if [ $# -gt 0 ]; then
  for f in "$@"; do
    if compile "$f"; then echo "check-msvc-mode: $f: compiles in MSVC mode"; else status=1; fi
  done
  exit $status
fi

# The check must refuse code that only its _MSC_VER branch breaks.
fixture=scripts/msvc-mode/rejected.cpp
if out=$(compile "$fixture"); then
  echo "check-msvc-mode: $fixture compiled, but its _MSC_VER branch has errors: the check sees nothing"
  exit 1
elif ! grep -q "rejected.cpp:.*error:" <<<"$out"; then
  echo "$out"
  echo "check-msvc-mode: $fixture failed for another reason than its own errors"
  exit 1
fi
echo "check-msvc-mode: $fixture refused, as it must be"

mapfile -t sources < <(grep -rlE --include='*.cpp' '^\s*#\s*(el)?if.*_MSC_VER|^\s*#\s*ifn?def\s+_MSC_VER' plugin host hostsim tests | sort)
if [ ${#sources[@]} -eq 0 ]; then
  echo "check-msvc-mode: no source has an _MSC_VER branch"
  exit 0
fi
for f in "${sources[@]}"; do
  if compile "$f"; then
    echo "check-msvc-mode: $f: its _MSC_VER branch compiles in MSVC mode"
  else
    status=1
  fi
done
exit $status
