#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and runs them: each plugin figure is
# printed beside its baseline from the same run, as a ratio, with the goal where
# one is set. Extra arguments go to the benchmark program (e.g. --benchmark_filter=clock).
# With --markdown first, standard output holds only the figures of the run as one
# Markdown table, with the machine below it (for docs/benchmarks.md); the rest goes
# to standard error. BUILD_DIR picks the build folder (default build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/bench}"
markdown=0
if [ "${1:-}" = "--markdown" ]; then
  markdown=1
  shift
  exec 3>&1 1>&2 # the table alone goes to the first standard output
fi
scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROTAVO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target rotavo_bench
machine="$(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores"
if [ "$markdown" = 1 ]; then
  "$build/bin/rotavo_bench" --markdown \
    --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2 \
    --benchmark_color=false \
    "$@" >&3
  printf '\nMachine: %s. CPU time, median of five repetitions; ratio = plugin / baseline.\n' "$machine" >&3
  exit 0
fi
echo "machine: $machine"
# Medians of five repetitions, interleaved at random so that a busy moment of the
# machine does not fall on one side of a ratio only.
"$build/bin/rotavo_bench" \
  --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 \
  --benchmark_color=false \
  "$@"
