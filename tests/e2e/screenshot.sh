#!/bin/sh
# The program opens its window on a single-player match (--host 1 skips the menu),
# renders 60 frames and writes them as a PNG; without a display it says so and runs
# headless instead.
# Usage: screenshot.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
PORT=$((20000 + $$ % 20000))
fail() { echo "FAIL: $*"; cat "$WORK/run.log"; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  timeout 60 "$VELQUOR" $LOCAL --frames 30 --port $PORT >"$WORK/run.log" 2>&1 || fail "the program failed without a display"
  grep -q "no display available" "$WORK/run.log" || fail "no line says there is no display"
  echo "ok (no display: checked the headless fallback)"
  exit 0
fi
timeout 60 "$VELQUOR" $LOCAL --host 1 --frames 60 --port $PORT --screenshot "$WORK/shot.png" >"$WORK/run.log" 2>&1 || fail "the windowed run failed"
[ -s "$WORK/shot.png" ] || fail "no screenshot written"
[ "$(head -c 8 "$WORK/shot.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the screenshot is not a PNG"
# IHDR: the window's size, 1280 x 720.
[ "$(od -An -j16 -N8 -tx1 "$WORK/shot.png" | tr -d ' \n')" = "00000500000002d0" ] || fail "the screenshot is not 1280x720"
[ "$(wc -c <"$WORK/shot.png")" -gt 8000 ] || fail "the screenshot is suspiciously small (a blank frame?)"
echo "ok"
