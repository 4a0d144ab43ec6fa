#!/bin/sh
# Runs every benchmark program of the release tree; each prints its own figures.
set -e
DIR="$(dirname "$0")/../build/release/bench"
[ -d "$DIR" ] || { echo "no benchmarks built"; exit 0; }
for b in "$DIR"/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  # The whole match also prints how its figures grow with enemies and bullets.
  if [ "$name" = bench_match ]; then "$b" --sweep; else "$b"; fi
done
