#!/bin/sh
# Two rounds in a row over ENet on 127.0.0.1: after the first round's end the host
# opens a fresh session on the same port and its client joins the same address again;
# both play the second round to its end and exit 0. They drive to opposite walls, so
# neither can revive the other and the enemies end each round soon.
# Usage: rounds_again.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
mkdir -p "$WORK/host-data" "$WORK/client-data"
PORT=$((20000 + ($$ + 17) % 20000))

timeout 200 "$VELQUOR" --headless --host 2 --port $PORT --rounds 2 --drive 0,1 --seed 5 \
  --data-dir "$WORK/host-data" >"$WORK/host.log" 2>&1 &
HOST=$!
wait_for "$WORK/host.log" "hosting a match" 10 || fail "the host did not start"
timeout 200 "$VELQUOR" --headless --join 127.0.0.1:$PORT --rounds 2 --drive 0,-1 --seed 6 \
  --data-dir "$WORK/client-data" >"$WORK/client.log" 2>&1 &
CLIENT=$!
wait $HOST || fail "the host did not end cleanly after two rounds"
wait $CLIENT || fail "the client did not end cleanly after two rounds"
for log in host client; do
  [ "$(grep -c "^round over:" "$WORK/$log.log")" -eq 2 ] || fail "the $log did not see two rounds end"
  grep -q "2 rounds played" "$WORK/$log.log" || fail "the $log did not count two rounds"
done
[ "$(grep -c "hosting a match for 2 players on port $PORT" "$WORK/host.log")" -eq 2 ] ||
  fail "the host did not open the same port again"
[ "$(grep -c "Connected to 127.0.0.1:$PORT" "$WORK/client.log")" -ge 2 ] || fail "the client did not join again"
# Both rounds paid into the host's wallet.
TOTAL=$(sed -n 's/^round over: wave [0-9]*, reward \([0-9]*\)$/\1/p' "$WORK/host.log" | awk '{ s += $1 } END { print s }')
timeout 30 "$VELQUOR" --headless --host 1 --port $PORT --seconds 1.5 --data-dir "$WORK/host-data" >"$WORK/again.log" 2>&1 ||
  fail "the host's preferences did not open again"
grep -q " money=$TOTAL " "$WORK/again.log" || fail "the stored wallet is not the rounds' rewards, $TOTAL"
echo "ok: rewards $TOTAL"
