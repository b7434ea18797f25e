#!/usr/bin/env bash
# Builds everything and runs every test. With a preset name (asan, tsan), uses that preset.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j2
