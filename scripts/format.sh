#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format 14 and .clang-format.
# Usage: scripts/format.sh [--check]
#   --check  changes nothing: lists the files clang-format would change, and fails if there are any
# Only files in git count (so nothing under build/, where Dear ImGui's sources are
# fetched); outside a git checkout, every .cpp and .h outside build/.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# Another version formats differently, so only 14 will do.
clang_format=$(command -v clang-format-14 || true)
if [ -z "$clang_format" ]; then
  echo "format: clang-format-14 is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path ./.git -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi

if [ $check -eq 0 ]; then
  "$clang_format" -i "${files[@]}"
  exit 0
fi

differ=0
for f in "${files[@]}"; do
  if ! "$clang_format" "$f" | cmp -s "$f" -; then
    echo "$f"
    differ=$((differ + 1))
  fi
done
if [ $differ -gt 0 ]; then
  echo "format: $differ of ${#files[@]} files differ from .clang-format; scripts/format.sh formats them" >&2
  exit 1
fi
echo "format: all ${#files[@]} files match .clang-format"
