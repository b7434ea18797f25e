#!/usr/bin/env bash
# Builds Rotavo.dll and the player's archive a second time, from a clean build
# folder at another path, and compares both with those of build/windows (made by
# scripts/windows.sh): the sha256 sums must be equal. Neither build may go
# through a compiler launcher such as ccache.
# Usage: scripts/check-reproducible.sh [SECOND_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

first=build/windows
second="${1:-${TMPDIR:-/tmp}/rotavo-build-again}"
version=$(sed -n 's/^project(Rotavo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
files=(bin/Rotavo.dll "Rotavo-$version-win64.zip")

for f in "${files[@]}"; do
  [ -f "$first/$f" ] || { echo "check-reproducible: $first/$f is missing: run scripts/windows.sh first" >&2; exit 1; }
done
if grep -Eq '^CMAKE_(C|CXX)_COMPILER_LAUNCHER:[A-Z]+=.+' "$first/CMakeCache.txt"; then
  echo "check-reproducible: $first was built through a compiler launcher; configure it again without one" >&2
  exit 1
fi

unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
# Archive dates: the commit's, as cpack gives them in build/windows too.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -c safe.directory="$PWD" log -1 --format=%ct 2>/dev/null) ||
    { echo "check-reproducible: not a git checkout: set SOURCE_DATE_EPOCH for both builds" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH

# Only the module and the archive: the install step needs nothing else built.
rm -rf "$second"
mkdir -p "$second"
cmake --preset windows -B "$second" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON > "$second/configure.log" 2>&1 ||
  { cat "$second/configure.log" >&2; exit 1; }
cmake --build "$second" --target Rotavo
(cd "$second" && cpack -G ZIP --config CPackConfig.cmake)

status=0
for f in "${files[@]}"; do
  a=$(sha256sum < "$first/$f" | cut -d' ' -f1)
  b=$(sha256sum < "$second/$f" | cut -d' ' -f1)
  echo "$a  $first/$f"
  echo "$b  $second/$f"
  if [ "$a" != "$b" ]; then
    echo "check-reproducible: $f differs between the two builds: $(cmp "$first/$f" "$second/$f" | head -n 1)" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-reproducible: both builds gave the same bytes"
exit $status
