#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan, Dear ImGui compiled
# with them and its own checks on, and runs each for a
# bounded time: FUZZ_SECONDS each (60 by default). A crash, a sanitizer report or a
# failed check stops the run and fails the script; the input that caused it is left
# in the build folder's artifacts/. BUILD_DIR picks the build folder (build/fuzz).
# Inputs found along the way go to the build folder, never into the seed corpora.
# Each target's rate, inputs run per second of its run, is printed after it and
# again at the end.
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
rates=()
for target in "${targets[@]}"; do
  echo "== ${target}_fuzzer, ${seconds} s"
  mkdir -p "$build/corpus/$target"
  log="$build/$target.log"
  start=$(date +%s.%N)
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/bin/${target}_fuzzer" \
    -max_total_time="$seconds" -max_len=4096 -len_control=0 \
    -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "fuzz/corpus/$target" 2>&1 | tee "$log"
  end=$(date +%s.%N)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rates+=("$(awk -v t="$target" -v r="$runs" -v s="$start" -v e="$end" \
    'BEGIN { printf "%s: %d exec/s (%d inputs in %.1f s)", t, r / (e - s), r, e - s }')")
  echo "${rates[-1]}"
done
printf '%s\n' "${rates[@]}"
echo "fuzzing: ${#targets[@]} targets ran ${seconds} s each with no crash"
