#!/bin/sh
# Builds the fuzz preset (clang, libFuzzer) and runs every fuzz target for a short
# while over its corpus in fuzz/corpus/<target>. CI runs this; a crash, leak or
# sanitizer report fails it. FUZZ_SECONDS sets the time per target (default 60).
set -e
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets -j "${JOBS:-$(nproc)}"
status=0
for target in $(sed -n 's/^set(VELQUOR_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt); do
  corpus="fuzz/corpus/$target"
  mkdir -p "$corpus"
  # New finds go to a scratch folder, so the kept corpus changes only by hand.
  scratch=$(mktemp -d)
  echo "fuzz: $target for ${SECONDS_PER_TARGET}s"
  if ! "build/fuzz/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -max_len=4096 -rss_limit_mb=2048 \
      -print_final_stats=1 "$scratch" "$corpus" 2>"build/fuzz/$target.log"; then
    tail -n 60 "build/fuzz/$target.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "build/fuzz/$target.log" || true
  fi
  rm -rf "$scratch"
done
exit $status
