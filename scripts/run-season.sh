#!/usr/bin/env bash
# Builds Rotavo and the stand-in host (no tests), then plays the example season:
# its output tells each section, each match's count, what the garage changes and
# the restart did, and how many checks passed (docs/corvex-sim.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
# Only what the season plays: the module, the stand-in host and what they link.
cmake --build --preset default --target Rotavo corvex-sim
rm -rf build/season-data
build/default/bin/corvex-sim --data build/season-data examples/season.session
