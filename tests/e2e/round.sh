#!/bin/sh
# A round played to its end by two processes over ENet on 127.0.0.1: a host and a
# client joined to it, each playing one round, drive without firing to opposite walls
# (side by side they would revive each other for minutes against wave 1's few
# enemies), go down, see the round over and leave by themselves; both exit 0, and the host's
# stored wallet holds the reward it printed.
# Usage: round.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
mkdir -p "$WORK/host-data" "$WORK/client-data"
PORT=$((20000 + ($$ + 13) % 20000))

timeout 120 "$VELQUOR" --headless --host 2 --port $PORT --rounds 1 --drive 0,1 --seed 5 \
  --data-dir "$WORK/host-data" >"$WORK/host.log" 2>&1 &
HOST=$!
wait_for "$WORK/host.log" "hosting a match" 10 || fail "the host did not start"
timeout 120 "$VELQUOR" --headless --join 127.0.0.1:$PORT --rounds 1 --drive 0,-1 --seed 6 \
  --data-dir "$WORK/client-data" >"$WORK/client.log" 2>&1 &
CLIENT=$!
wait_for "$WORK/host.log" "^round over:" 90 || fail "the round did not end on the host"
wait $HOST || fail "the host did not end cleanly after its one round"
wait $CLIENT || fail "the client did not end cleanly after its one round"
for log in host client; do
  grep -q "^round over:" "$WORK/$log.log" || fail "the round did not end on the $log"
  grep -q "1 round played" "$WORK/$log.log" || fail "the $log did not count its round"
done

# The round's lines: the wave and reward, then one line per player.
for log in host client; do
  grep -A2 "^round over:" "$WORK/$log.log" | tail -n 2 | grep -Ec "^  Player kills=[0-9]+ downs=[1-9][0-9]* revives=[0-9]+$" |
    grep -qx 2 || fail "the $log's report does not list both players, each down at least once"
done
REWARD=$(sed -n 's/^round over: wave [0-9]*, reward \([0-9]*\)$/\1/p' "$WORK/host.log")
[ -n "$REWARD" ] || fail "no reward on the host's round-over line"
# The wallet as the program reads it back from the host's preferences.
timeout 30 "$VELQUOR" --headless --host 1 --port $PORT --seconds 1.5 --data-dir "$WORK/host-data" >"$WORK/again.log" 2>&1 ||
  fail "the host's preferences did not open again"
grep -q " money=$REWARD " "$WORK/again.log" || fail "the stored wallet is not the reward $REWARD"
if command -v sqlite3 >/dev/null; then
  STORED=$(sqlite3 "$WORK/host-data/preferences.sqlite3" "select number from preferences where key = 'Money'")
  [ "$STORED" = "$REWARD" ] || fail "\"Money\" in the store is \"$STORED\", not the reward $REWARD"
fi
echo "ok: reward $REWARD"
