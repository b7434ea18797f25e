#!/usr/bin/env bash
# Runs a Windows program under wine, in a wine prefix of its own, without a
# display. The program's exit status is this script's; a wine that cannot start
# the program fails too.
# Usage: scripts/wine-run.sh PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail

export WINEPREFIX
WINEPREFIX=$(realpath -m "$1")
shift
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

command -v wine >/dev/null || { echo "wine-run: wine is not installed" >&2; exit 1; }

# Create the prefix once; a lock keeps parallel runs from both creating it.
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # wineboot's chatter (about 32-bit parts this 64-bit wine lacks) goes to a log.
    if ! wineboot --init > "$WINEPREFIX.init.log" 2>&1 || ! wineserver --wait; then
      cat "$WINEPREFIX.init.log" >&2
      echo "wine-run: cannot create the wine prefix $WINEPREFIX" >&2
      exit 1
    fi
  fi
) 9> "$WINEPREFIX.lock"

exec wine "$@"
