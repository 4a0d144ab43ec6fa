#!/bin/sh
# Every benchmark program answers --help: a usage line and what it measures, status 0,
# at once, without measuring anything.
# Usage: bench-help.sh PROGRAM... (the build's benchmark programs)
set -u
count=0
for program in "$@"; do
  [ -x "$program" ] || { echo "$program: not built"; exit 1; }
  count=$((count + 1))
  name=$(basename "$program")
  out=$(timeout 20 "$program" --help 2>&1) || { echo "$name --help failed"; exit 1; }
  case "$out" in
    usage:*) ;;
    *) echo "$name --help printed no usage line"; exit 1 ;;
  esac
done
[ "$count" -gt 0 ] || { echo "no benchmark programs given"; exit 1; }
echo "OK: $count programs answer --help"
