#!/usr/bin/env bash
# Checks that a DLL's export table holds exactly the given names, undecorated.
# Usage: check-exports.sh OBJDUMP DLL NAME...
set -euo pipefail
objdump="$1" dll="$2"
shift 2

table=$("$objdump" -p "$dll")
# The name table: lines "\t[   0] name" after its heading, up to the blank line.
have=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$table" | sort)
want=$(printf '%s\n' "$@" | sort)

if [ "$have" != "$want" ]; then
  echo "exports of $dll differ from the expected list (< expected, > found):"
  diff <(echo "$want") <(echo "$have") || true
  exit 1
fi
echo "$dll exports exactly: $(tr '\n' ' ' <<<"$have")"
