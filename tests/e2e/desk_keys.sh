#!/bin/sh
# A player with only a keyboard, in a real window (a display and xdotool, which
# scripts/install-deps.sh installs): from the start-up logo into the menu, Tab and
# Enter into a single-player match, the arrows drive, Space fires (bullets fly),
# Escape pauses, the pause menu's "Leave match" goes back to the menu (no reward), and
# the menu's Quit ends the program with status 0.
# Usage: desk_keys.sh path/to/velquor
# DESK_SHOTS=DIR with DESK_FRAMEBUFFER=FILE (an Xvfb -fbdir screen) copies the screen at
# each step, for a person to look at.
set -u
VELQUOR=$1
# A display of its own: the window tests running beside it on a shared display take
# the focus, and a single-player match pauses when its window loses it.
if [ -z "${DESK_OWN_DISPLAY:-}" ] && [ -z "${DESK_FRAMEBUFFER:-}" ] && command -v xvfb-run >/dev/null; then
  DESK_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x720x24" sh "$0" "$VELQUOR"
fi
. "$(dirname "$0")/lib/common.sh"
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "SKIP: needs a display and xdotool"
  exit 0
fi
PORT=$((20000 + ($$ + 11) % 20000))
LOG="$WORK/game.log"

shot() { [ -n "${DESK_SHOTS:-}" ] && [ -n "${DESK_FRAMEBUFFER:-}" ] && cp "$DESK_FRAMEBUFFER" "$DESK_SHOTS/$1.xwd"; }
# The newest status line's value of FIELD.
field() { grep "^fps=" "$LOG" 2>/dev/null | tail -n 1 | tr ' ' '\n' | sed -n "s/^$1=//p"; }
# Waits until the newest status line's FIELD is VALUE, for SECONDS.
wait_field() {
  i=0
  while [ "$(field "$1")" != "$2" ]; do
    i=$((i + 1)); [ $i -gt $(($3 * 10)) ] && return 1; sleep 0.1
  done
}
# One key at a time, apart enough that a slow frame never takes two (two presses of a
# key in one frame count once).
key() {
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.6
  done
}

"$VELQUOR" $LOCAL --port $PORT --seconds 140 >"$LOG" 2>&1 &
GAME=$!
wait_field scene Menu 30 || fail "the menu did not come up"
WINDOW=$(xdotool search --sync --onlyvisible --pid $GAME | head -n 1)
[ -n "$WINDOW" ] || fail "no window of the game"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
sleep 1.5  # the menu's fly-in and fade
shot menu

# The name field, then Play; Enter opens the play screen with Single player ready.
key Tab Tab Return
sleep 0.5
shot play
key Return
wait_field scene Game 30 || fail "Enter on Single player did not start a match"
wait_field role host 10 || fail "no single-player host"
sleep 2  # the cover lifts
shot match

# The arrows drive: the vehicle leaves its place.
START=$(field at)
xdotool keydown Up
sleep 1.5
xdotool keyup Up
sleep 1.2
[ "$(field at)" != "$START" ] || fail "the arrow keys did not drive (at=$START)"
# Space fires: bullets fly. (The ammunition alone cannot tell: a pickup taken while
# firing adds more than the shots spend.)
AMMO=$(field ammo)
FLYING=0
xdotool keydown space
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
  sleep 0.25
  n=$(field bullets)
  [ "${n:-0}" -gt "$FLYING" ] && FLYING=$n
done
shot firing
xdotool keyup space
sleep 1.2
[ "$FLYING" -gt 0 ] || [ "$(field ammo)" -lt "$AMMO" ] ||
  fail "Space did not fire (no bullet flew; ammo $AMMO, then $(field ammo))"

# Escape pauses with Resume ready; Down reaches "Leave match"; Enter leaves.
key Escape
wait_field paused yes 10 || fail "Escape did not open the pause menu"
shot pause
key Down Return
wait_field scene Menu 20 || fail "the pause menu's leave did not go back to the menu"
[ "$(field money)" = 0 ] || fail "a match left early paid $(field money)"
sleep 1.5
shot back

# Up from no selection reaches the last control, Quit; Enter ends the program.
key Up
shot quit
key Return
wait $GAME
STATUS=$?
[ $STATUS -eq 0 ] || fail "the program quit from the menu ended with status $STATUS"
grep -q "session ended" "$LOG" || fail "the program did not end its session"
echo "OK"
