#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan and runs each for a
# bounded time: FUZZ_SECONDS each (60 by default). A crash, a sanitizer report or a
# failed check stops the run and fails the script; the input that caused it is left
# in the build folder's artifacts/. BUILD_DIR picks the build folder (build/fuzz).
# Inputs found along the way go to the build folder, never into the seed corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/fuzz}"
seconds="${FUZZ_SECONDS:-60}"
targets=(store events)

scripts/install-deps.sh
sanitize="-fsanitize=address,undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DROTAVO_BUILD_TESTS=OFF -DROTAVO_BUILD_BENCHMARKS=OFF -DROTAVO_BUILD_FUZZERS=ON \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzzer}"

mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  echo "== ${target}_fuzzer, ${seconds} s"
  mkdir -p "$build/corpus/$target"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/bin/${target}_fuzzer" \
    -max_total_time="$seconds" -max_len=4096 -len_control=0 \
    -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "fuzz/corpus/$target"
done
echo "fuzzing: ${#targets[@]} targets ran ${seconds} s each with no crash"
