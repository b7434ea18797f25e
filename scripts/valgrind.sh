#!/usr/bin/env bash
# Builds the default preset and runs every example session and the page tests
# under valgrind's memcheck (scripts/memcheck.sh). Unlike the sanitizers, it sees
# inside Dear ImGui as Debian builds it. Any error fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset valgrind -j2
