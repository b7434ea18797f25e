#!/usr/bin/env bash
# Compiles, syntax only, with clang in MSVC mode (--target=x86_64-pc-windows-msvc,
# -fms-compatibility: _MSC_VER and _WIN32 defined, __GNUC__ not), every project
# source the Visual Studio build compiles, each with its target's definitions as
# the msvc-ci preset sets the project up (scripts/preset-layout.sh), and the
# sources only Visual Studio builds (tests/windows). The warnings cl.exe gives at
# /W4, which msvc-ci makes errors, are errors here: shadowing (C4456-C4459),
# unreferenced parameters and locals (C4100, C4189), unreachable code (C4702),
# conversions that lose data (C4244, C4267), signed/unsigned comparisons (C4018,
# C4389). Each error names the cl.exe warning it stands for.
#
# Fast: the headers every source reads (scripts/msvc-mode/prelude.h) are compiled
# once into a precompiled header, templates instantiated there, and the sources
# are compiled side by side, one per processor.
#
# What it cannot see: there are no Visual Studio headers here, so the standard
# library and the Windows SDK are mingw-w64's; clang accepts GCC syntax
# (__attribute__, __builtin_*) in MSVC mode too, which is why
# scripts/check-msvc-sources.js looks for that; and clang is not cl.exe: its
# warnings are not cl.exe's, and nothing is linked.
#
# Usage: scripts/check-msvc-mode.sh            a fixture it must refuse, then
#                                              every source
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
mkdir -p "$inc"
for d in gtest gmock fmt GLFW; do ln -sfn "/usr/include/$d" "$inc/$d"; done

base=(
  --target=x86_64-pc-windows-msvc -std=c++20 -fms-compatibility -nostdinc++
  -isystem "$cxx" -isystem "$cxx/x86_64-w64-mingw32" -isystem /usr/x86_64-w64-mingw32/include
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
  -Wimplicit-int-float-conversion -Wmicrosoft
)

if [ $# -gt 0 ]; then
  status=0
  for f in "$@"; do
    if clang++ "${flags[@]}" -Ihost -Ihostsim -Iplugin -Iplugin/presets -Itests "$f"; then
      echo "check-msvc-mode: $f: compiles in MSVC mode"
    else
      status=1
    fi
  done
  exit $status
fi

# The check must refuse code that only its _MSC_VER branch breaks.
fixture=scripts/msvc-mode/rejected.cpp
if out=$(clang++ "${flags[@]}" "$fixture" 2>&1); then
  echo "check-msvc-mode: $fixture compiled, but its _MSC_VER branch has errors: the check sees nothing"
  exit 1
elif ! grep -q "rejected.cpp:.*error:" <<<"$out"; then
  echo "$out"
  echo "check-msvc-mode: $fixture failed for another reason than its own errors"
  exit 1
fi
echo "check-msvc-mode: $fixture refused, as it must be"

layout=$tools/layout-msvc-ci
scripts/preset-layout.sh msvc-ci "$layout"
node scripts/msvc-mode/compile-all.js "$layout/compile_commands.json" "$PWD" tests/windows/*.cpp -- "${flags[@]}"
