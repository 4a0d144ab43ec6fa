#!/bin/sh
# The cloud save from the command line: a headless run signed in with --cloud-sign-in
# fills an empty slot in the --cloud-dir folder with the progress and its description;
# a later run signs in again on its own (the stored "on"); a slot that holds no saved
# game of ours is reported and left as it was.
# Usage: cloud.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
PORT=$((20000 + ($$ + 11) % 20000))
run() {  # run LOG [FLAGS...]
  log=$1; shift
  timeout 60 "$VELQUOR" --headless --frames 30 --port $PORT --data-dir "$WORK/data" --cloud-dir "$WORK/cloud" "$@" \
    >"$WORK/$log" 2>&1 || fail "the run for $log failed"
}

run first.log --cloud-sign-in
grep -q "No data saved" "$WORK/first.log" || fail "an empty slot was not noticed"
SLOT="$WORK/cloud/VelquorSave.slot"
[ -s "$SLOT" ] || fail "no slot written"
grep -q '^{"date":"[^"]*","money":0,"unlockedSkins":\["Classic","Forest"\],"selectedSkin":"","unlockedUpgrades":0,"playerName":"Player"}$' "$SLOT" ||
  fail "the slot holds $(cat "$SLOT")"
grep -q '^Saved game at ' "$WORK/cloud/VelquorSave.description" || fail "no description"

# The next start signs in by itself and reads the slot back.
run second.log
grep -q "Success opening saved game" "$WORK/second.log" || fail "the stored sign-in was ignored"
grep -q "No data saved" "$WORK/second.log" && fail "a filled slot read as empty"

printf 'not a saved game' >"$SLOT"
run third.log
grep -q "is not a saved game of ours" "$WORK/third.log" || fail "a foreign slot was not reported"
[ "$(cat "$SLOT")" = "not a saved game" ] || fail "a foreign slot was changed"
echo "cloud: ok"
