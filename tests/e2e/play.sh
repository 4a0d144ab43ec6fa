#!/bin/sh
# `make play` on a machine without a display: scripts/play.sh plays one single-player
# round headless with a bot at the wheel and ends with the round-over leaderboard and
# reward. The enemies come from a harsh difficulty table so the round ends within the
# test's time.
# Usage: play.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
# Spread apart from the other scripts, whose ports follow their (nearby) process ids.
PORT=$((20000 + ($$ * 11 + 5) % 20000))
fail() { echo "FAIL: $*"; tail -n 40 "$WORK/play.log"; exit 1; }

cp -r "$ROOT/assets" "$WORK/assets"
{
  echo "Wave;Amount;BabyHealth;BabySpeed;NormalHealth;NormalSpeed;GiantHealth;GiantSpeed"
  for w in 1 2 3 4 5 6 7 8 9 10; do echo "$w;40;400;9;800;8;3000;7"; done
} >"$WORK/assets/difficulty.csv"

env -u DISPLAY -u WAYLAND_DISPLAY VELQUOR_BIN="$VELQUOR" timeout 200 sh "$ROOT/scripts/play.sh" \
  --assets "$WORK/assets" --port $PORT --seed 3 >"$WORK/play.log" 2>&1 || fail "play.sh did not end cleanly"
grep -q "no display available" "$WORK/play.log" || fail "play.sh did not say it runs headless"
grep -q "vehicles=1 driving=1 " "$WORK/play.log" || fail "the bot never drove"
grep -Eq "^t=.* alive=[0-9]+ player_kills=\[" "$WORK/play.log" || fail "no status lines with alive= and player_kills="
grep -Eq "^round over: wave [0-9]+, reward [0-9]+" "$WORK/play.log" || fail "no round-over line"
[ "$(grep -A1 "^round over:" "$WORK/play.log" | grep -c "^  ")" -eq 1 ] || fail "the leaderboard lacks the player"
grep -q "1 round played" "$WORK/play.log" || fail "the run did not end after its round"
grep -A1 "^round over:" "$WORK/play.log"
