#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan, Dear ImGui compiled
# with them and its own checks on, and runs each for a
# bounded time: FUZZ_SECONDS each (60 by default). A crash, a sanitizer report or a
# failed check stops the run and fails the script; the input that caused it is left
# in the build folder's artifacts/. BUILD_DIR picks the build folder (build/fuzz).
# Inputs found along the way go to the build folder, never into the seed corpora.
# Each target's rate, inputs run per second of its run, is printed after it and
# again at the end. Targets run side by side, one per processor (FUZZ_JOBS).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/fuzz}"
seconds="${FUZZ_SECONDS:-60}"
targets=(store events kept)

scripts/install-deps.sh
sanitize="-fsanitize=address,undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DROTAVO_BUILD_TESTS=OFF -DROTAVO_BUILD_BENCHMARKS=OFF -DROTAVO_BUILD_FUZZERS=ON \
  -DROTAVO_IMGUI_FROM_SOURCE=ON -DROTAVO_IMGUI_ASSERTS=ON \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzzer}"

mkdir -p "$build/artifacts"
# As many targets at once as there are processors (FUZZ_JOBS), each on its own:
# every target still runs its full time, and the run ends sooner.
jobs="${FUZZ_JOBS:-$(nproc)}"
run_target() {
  local target=$1 log="$build/$1.log" start end runs
  mkdir -p "$build/corpus/$target"
  start=$(date +%s.%N)
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/bin/${target}_fuzzer" \
    -max_total_time="$seconds" -max_len=4096 -len_control=0 \
    -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "fuzz/corpus/$target" > "$log" 2>&1 || return 1
  end=$(date +%s.%N)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  awk -v t="$target" -v r="$runs" -v s="$start" -v e="$end" \
    'BEGIN { printf "%s: %d exec/s (%d inputs in %.1f s)\n", t, r / (e - s), r, e - s }' > "$build/$target.rate"
}

status=0
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
  batch=("${targets[@]:first:jobs}")
  pids=()
  for target in "${batch[@]}"; do
    echo "== ${target}_fuzzer, ${seconds} s"
    run_target "$target" &
    pids+=($!)
  done
  for k in "${!batch[@]}"; do
    target=${batch[k]}
    if wait "${pids[k]}"; then
      tail -n 12 "$build/$target.log"
      cat "$build/$target.rate"
    else
      cat "$build/$target.log"
      echo "fuzzing: ${target}_fuzzer failed; its input is in $build/artifacts/"
      status=1
    fi
  done
done
[ $status -eq 0 ] || exit $status
for target in "${targets[@]}"; do cat "$build/$target.rate"; done
echo "fuzzing: ${#targets[@]} targets ran ${seconds} s each with no crash"
