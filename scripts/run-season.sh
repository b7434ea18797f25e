#!/usr/bin/env bash
# Builds Rotavo and the stand-in host, then plays the example season.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
rm -rf build/season-data
build/default/bin/corvex-sim --data build/season-data examples/season.session
