#!/usr/bin/env bash
# Checks that a PE file carries no DWARF debug sections (.debug_*).
# Usage: check-no-debug-info.sh OBJDUMP FILE
set -euo pipefail
sections=$("$1" -h "$2")
debug=$(awk '$2 ~ /^\.debug_/ { print $2 }' <<<"$sections")
if [ -n "$debug" ]; then
  echo "$2 carries debug information: $(tr '\n' ' ' <<<"$debug")"
  exit 1
fi
echo "$2 carries no debug information"
