#!/bin/sh
# A host whose own vehicle is a bot, with three bot clients in the same process that
# join it over ENet on 127.0.0.1: four vehicles drive, the waves come and the bots
# shoot; the status line shows who is alive and each player's kills.
# Usage: bots.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
# Spread apart from the other scripts, whose ports follow their (nearby) process ids.
PORT=$((20000 + ($$ * 7 + 3) % 20000))
fail() { echo "FAIL: $*"; cat "$WORK/host.log"; exit 1; }

timeout 120 "$VELQUOR" --headless --bot --bots 3 --port $PORT --seconds 15 --seed 4 >"$WORK/host.log" 2>&1 ||
  fail "the host with its bots did not end cleanly"
grep -q "3 bots joining 127.0.0.1:$PORT" "$WORK/host.log" || fail "the bots did not set off"
grep -q "capacity=4 " "$WORK/host.log" || fail "--bots 3 alone did not make room for four"
grep -q "vehicles=4 driving=4 joined=yes" "$WORK/host.log" || fail "four vehicles did not drive"
grep -Eq "alive=[0-9]+ player_kills=\[[0-9]+,[0-9]+,[0-9]+,[0-9]+\]" "$WORK/host.log" ||
  fail "no alive= and four player_kills on the status line"
LAST=$(grep "player_kills=" "$WORK/host.log" | tail -n 1 | sed -n 's/.*player_kills=\[\([0-9,]*\)\].*/\1/p')
TOTAL=$(($(echo "$LAST" | sed "s/,/+/g")))
[ "$TOTAL" -gt 0 ] || fail "the bots killed nothing ($LAST)"
echo "bots: kills per player $LAST"
