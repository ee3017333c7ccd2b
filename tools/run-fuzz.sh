#!/usr/bin/env bash
# Builds the ad SDK's libFuzzer targets with clang in their own tree and runs
# each for a bounded time over a scratch copy of its seeds. Fails on any crash,
# sanitizer report, leak, time-out or memory blow-up, leaving the input that
# caused it in <build>/fuzz-artifacts/ and the fuzzer's output in
# <build>/fuzz-logs/. Prints one line per target. Without clang or libFuzzer it
# says so in one line and succeeds.
#
#   tools/run-fuzz.sh [BUILD_DIR]          (default build-fuzz)
#   FUZZ_SECONDS=30 FUZZ_JOBS=N            time per target, build parallelism
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-${JOBS:-$(nproc)}}
targets=(config-document startup-document icon-png)

# libFuzzer ships with clang's runtime (libclang-rt-14-dev on Debian); linking a
# do-nothing entry with it is the surest test that both are there.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null ||
   ! printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
     clang++ -x c++ - -fsanitize=fuzzer,address,undefined -o "$probe/probe" 2>/dev/null; then
  echo "run-fuzz: clang++ with libFuzzer is not available; fuzzing skipped"
  exit 0
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DBY_BENCHMARKS=OFF -DBY_LAYER_LIST="engine;vehicle;adsdk" >"$probe/configure.log" 2>&1 ||
    { cat "$probe/configure.log"; echo "run-fuzz: configuring $build failed"; exit 1; }
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz-}" >"$probe/build.log" 2>&1 ||
  { cat "$probe/build.log"; echo "run-fuzz: building the fuzz targets in $build failed"; exit 1; }

logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"
failed=0
for target in "${targets[@]}"; do
  seeds="adsdk/fuzz/seeds/${target//-/_}"
  corpus="$probe/corpus-$target"
  found="$probe/found-$target/"
  mkdir -p "$corpus" "$found"
  cp "$seeds"/* "$corpus"/
  log="$logs/$target.log"
  status=0
  # A leak, an out-of-memory and a time-out end the run with a non-zero status,
  # like a crash; -print_final_stats gives the figures for the summary line.
  "$build/bin/fuzz-$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$found" -print_final_stats=1 >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
  cov=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -n 1 | cut -d' ' -f2)
  size=$(find "$corpus" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    echo "run-fuzz: $target ok: ${runs:-?} runs in ${time:-?} s (${rate:-?}/s), coverage ${cov:-?}, corpus $size, peak ${peak:-?} MB"
  else
    failed=1
    kind=$(grep -m1 -oE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer): [a-zA-Z-]+( [a-z]+){0,2}|runtime error|ALARM: working on the last Unit for [0-9]+ seconds' "$log" || true)
    cp "$found"* "$artifacts"/ 2>/dev/null || true
    echo "run-fuzz: $target FAILED (status $status${kind:+, $kind}); input in $artifacts/, output in $log"
  fi
done
exit "$failed"
