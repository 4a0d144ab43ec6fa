#!/bin/sh
# Runs every benchmark program of the release tree; each prints its own figures.
set -e
DIR="$(dirname "$0")/../build/release/bench"
[ -d "$DIR" ] || { echo "no benchmarks built"; exit 0; }
for b in "$DIR"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
