#!/bin/sh
# A window that went straight into a match plays the rounds asked for as a headless run
# does: a single player parked at a wall, not firing, goes down; the run prints the
# round's start and end, presses Home by itself and exits 0 after its one round. Without
# a display the run says so and plays on headless, to the same end.
# Usage: window_rounds.sh path/to/velquor
set -u
VELQUOR=$1
# A display of its own: the window tests running beside it on a shared display take
# the focus, and a single-player match pauses when its window loses it.
if [ -z "${ROUNDS_OWN_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  ROUNDS_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x720x24" sh "$0" "$VELQUOR"
fi
. "$(dirname "$0")/lib/common.sh"
PORT=$((20000 + ($$ + 29) % 20000))

timeout 150 "$VELQUOR" $LOCAL --host 1 --port $PORT --rounds 1 --drive 0,1 --seed 3 --window 800x600 \
  --data-dir "$WORK/data-dir" >"$WORK/run.log" 2>&1 || fail "the run did not end cleanly after its one round"
if [ -n "${DISPLAY:-}" ]; then
  grep -q "running headless instead" "$WORK/run.log" && fail "a display was there, yet the run went headless"
fi
grep -q "^round started: round 1$" "$WORK/run.log" || fail "no line says the round started"
grep -Eq "^round over: wave [0-9]+, reward [0-9]+$" "$WORK/run.log" || fail "no line says the round was over"
grep -q "^velquor: 1 round played$" "$WORK/run.log" || fail "the run did not count its round"
echo "ok"
