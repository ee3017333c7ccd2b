#!/usr/bin/env bash
# Builds the libFuzzer targets (every parser of outside input) with clang in
# their own tree and runs each for a bounded time, or a number of inputs, over
# a scratch copy of its seeds. Fails on any crash, sanitizer report, leak,
# time-out or memory blow-up, leaving the input that caused it in
# <build>/fuzz-artifacts/ and the fuzzer's output in <build>/fuzz-logs/.
# Prints one line per target. Without clang or libFuzzer it says so in one line
# and succeeds.
#
#   tools/run-fuzz.sh [BUILD_DIR]          (default build-fuzz)
#   FUZZ_SECONDS=20                        time per target (the bounded run of `make test`)
#   FUZZ_RUNS=N                            N inputs per target instead, however long (`make fuzz-long`)
#   FUZZ_TARGETS="a b"                     only these targets
#   FUZZ_JOBS=N                            build parallelism
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
runLimit=${FUZZ_RUNS:-}
jobs=${FUZZ_JOBS:-${JOBS:-$(nproc)}}
# Target and the folder that holds its entry and seeds.
declare -A folder=(
  [config-document]=adsdk/fuzz [startup-document]=adsdk/fuzz [icon-png]=adsdk/fuzz
  [http-response]=adsdk/fuzz [scenario]=app/fuzz [course-file]=world/fuzz
  [vehicle-file]=world/fuzz [settings-file]=engine/base/fuzz [replay-file]=engine/base/fuzz)
read -r -a targets <<<"${FUZZ_TARGETS:-config-document startup-document icon-png http-response scenario course-file vehicle-file settings-file replay-file}"
# Documents get inputs up to 64 KiB; the icon decoder keeps libFuzzer's 4 KiB,
# which already holds every chunk layout.
declare -A maxLength=([icon-png]=4096)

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

# Every layer: the scenario and content entries reach up to the game binary's own code.
# -O1, as libFuzzer builds usually are; clang 14 also crashes splitting one of the
# icons' coroutines at -O2.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DBY_BENCHMARKS=OFF -DBY_LAYER_LIST="engine;vehicle;effects;adsdk;course;driving;frontend;scenes;app" \
  >"$probe/configure.log" 2>&1 ||
  { cat "$probe/configure.log"; echo "run-fuzz: configuring $build failed"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz-}" >"$probe/build.log" 2>&1 ||
  { cat "$probe/build.log"; echo "run-fuzz: building the fuzz targets in $build failed"; exit 1; }

logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"
failed=0
for target in "${targets[@]}"; do
  seeds="${folder[$target]}/seeds/${target//-/_}"
  corpus="$probe/corpus-$target"
  found="$probe/found-$target/"
  mkdir -p "$corpus" "$found"
  cp "$seeds"/* "$corpus"/
  log="$logs/$target.log"
  status=0
  # A leak, an out-of-memory and a time-out end the run with a non-zero status,
  # like a crash; -print_final_stats gives the figures for the summary line.
  if [ -n "$runLimit" ]; then limit=(-runs="$runLimit"); else limit=(-max_total_time="$seconds"); fi
  # A dictionary of tokens beside the entry, where there is one (nesting, huge numbers, long texts).
  dict="${folder[$target]}/fuzz_${target//-/_}.dict"
  if [ -f "$dict" ]; then limit+=(-dict="$dict"); fi
  "$build/bin/fuzz-$target" "$corpus" "${limit[@]}" -max_len="${maxLength[$target]:-65536}" \
    -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$found" -print_final_stats=1 >"$log" 2>&1 || status=$?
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
