#!/bin/sh
# Two players on one screen: --local 2 opens one window split in two, the second seat
# joins the first over loopback, and after N frames the screenshot shows two views,
# each with its own vehicle at its middle; with --host 3 a LAN player joins the free
# slot beside the two seats. Without a display --local fails clearly.
# Usage: split_screen.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
PORT=$((20000 + $$ % 20000))
PROBE="$(dirname "$VELQUOR")/tests/png_probe"

if [ -z "${DISPLAY:-}" ]; then
  if timeout 60 "$VELQUOR" $LOCAL --local 2 --frames 30 --port $PORT >"$WORK/run.log" 2>&1; then
    fail "--local ran without a display"
  fi
  grep -q "needs a window" "$WORK/run.log" || fail "no line says --local needs a window"
  echo "ok (no display: checked the refusal)"
  exit 0
fi
timeout 120 "$VELQUOR" $LOCAL --local 2 --frames 150 --port $PORT --screenshot "$WORK/shot.png" >"$WORK/run.log" 2>&1 ||
  fail "the split-screen run failed"
grep -q "2 seats on this screen" "$WORK/run.log" || fail "the second seat never joined"
[ -s "$WORK/shot.png" ] || fail "no screenshot written"
# The window is 1280 x 720: the views' middles are at (320, 360) and (960, 360), and
# the border between them at x = 640.
for centre in 320 960; do
  probed=$("$PROBE" "$WORK/shot.png" $centre 360 60) || fail "the screenshot could not be read"
  case "$probed" in 1280x720*) ;; *) fail "the screenshot is not 1280x720: $probed" ;; esac
  orange=${probed#*orange=}
  [ "$orange" -gt 200 ] || fail "no vehicle at the middle of the view around x=$centre ($orange orange pixels)"
done
border=$("$PROBE" "$WORK/shot.png" 640 360 1)
[ "${border#*orange=}" -eq 0 ] || fail "the border between the views shows a vehicle"

# A match for three with two seats on this screen: a LAN player takes the free slot.
"$VELQUOR" $LOCAL --local 2 --host 3 --port $PORT --seconds 60 >"$WORK/host.log" 2>&1 &
wait_for "$WORK/host.log" "2 seats on this screen" 30 || fail "the split-screen host never started"
timeout 60 "$VELQUOR" $LOCAL --headless --join 127.0.0.1:$PORT --seconds 8 --data-dir "$WORK/lan" >"$WORK/lan.log" 2>&1 ||
  fail "the LAN player's run failed"
grep -q "role=client connected=yes .*vehicles=3" "$WORK/lan.log" || fail "the LAN player never saw three vehicles"
grep -q "seats=2 .*capacity=3 connections=3" "$WORK/host.log" || fail "the host never counted the LAN player beside its seats"
echo "ok"
