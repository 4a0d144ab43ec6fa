#!/bin/sh
# Builds the fuzz preset (clang, libFuzzer, address and undefined-behaviour sanitizers)
# and runs every fuzz target in VELQUOR_FUZZ_TARGETS for FUZZ_SECONDS (default 60) over
# its corpus in fuzz/corpus/<target>, FUZZ_JOBS (default 4) targets at a time. A crash,
# leak, sanitizer report or broken game rule fails it. Prints, per target, the inputs
# run and the coverage reached (libFuzzer's cov: and ft:). `make fuzz-smoke` and CI run
# it briefly, `make fuzz-long` for ten minutes a target. FUZZ_RUNS=0 runs each target
# over its corpus only, with no new inputs (`make fuzz`: every target starts and passes
# its seeds).
set -e
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${FUZZ_SECONDS:-60}
if [ -n "${FUZZ_RUNS:-}" ]; then
  LIMIT="-runs=$FUZZ_RUNS"
  SPAN="over its corpus"
else
  LIMIT="-max_total_time=$SECONDS_PER_TARGET"
  SPAN="in ${SECONDS_PER_TARGET}s"
fi
PARALLEL=${FUZZ_JOBS:-4}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets -j "${JOBS:-$(nproc)}"
targets=$(sed -n 's/^set(VELQUOR_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

run_one() {
  target=$1
  corpus="fuzz/corpus/$target"
  mkdir -p "$corpus"
  # New finds go to a scratch folder, so the kept corpus changes only by hand.
  scratch=$(mktemp -d)
  log="build/fuzz/$target.log"
  if "build/fuzz/fuzz/$target" "$LIMIT" -max_len=4096 -malloc_limit_mb=64 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build/fuzz/$target-" "$scratch" "$corpus" \
      >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | sed -n 's/.*\(cov: [0-9]*\).*\(ft: [0-9]*\).*/\1 \2/p')
    echo "fuzz: $target: ${runs:-?} runs $SPAN, $cov, no findings" >"$results/$target"
  else
    { echo "fuzz: $target FAILED (log: $log)"; tail -n 60 "$log"; } >"$results/$target"
    touch "$results/failed"
  fi
  rm -rf "$scratch"
}

echo "fuzz: $(echo $targets | wc -w) targets, each $SPAN, $PARALLEL at a time"
running=0
for target in $targets; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait
    running=0
  fi
done
wait
for target in $targets; do cat "$results/$target"; done
[ ! -e "$results/failed" ]
