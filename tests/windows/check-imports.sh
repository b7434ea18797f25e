#!/usr/bin/env bash
# Checks that a Windows binary imports system DLLs only, apart from the DLLs
# named, which it must import. System DLLs here: KERNEL32 and the C runtime
# (msvcrt, or the UCRT through ucrtbase and its api-ms-win-crt-* sets).
# Usage: check-imports.sh OBJDUMP BINARY [DLL...]
set -euo pipefail
objdump="$1" binary="$2"
shift 2

imports=$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
status=0
while read -r dll; do
  [ -n "$dll" ] || continue
  lower=${dll,,}
  case "$lower" in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) continue ;;
  esac
  allowed=no
  for own in "$@"; do
    [ "$lower" = "${own,,}" ] && allowed=yes
  done
  if [ "$allowed" = no ]; then
    echo "$binary imports $dll, which is neither a system DLL nor one of: $*"
    status=1
  fi
done <<<"$imports"

for own in "$@"; do
  if ! grep -qixF "$own" <<<"$imports"; then
    echo "$binary does not import $own"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$binary imports: $(tr '\n' ' ' <<<"$imports")"
exit $status
