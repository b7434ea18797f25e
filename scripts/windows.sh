#!/usr/bin/env bash
# Cross-builds Rotavo.dll, pluginsdk.dll and corvex-sim.exe for 64-bit Windows,
# checks the DLL's exports, the imports and the version resource, and plays the
# example sessions under wine. Then it packs the player's archive and does the
# same with the DLL unpacked from it. Any failure, wine's included, fails the script.
# Installs what it needs on first use (Debian 12, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows

cmake --preset windows
cmake --build --preset windows
ctest --preset windows -j2
cpack --preset windows
ctest --preset windows-package -j2
