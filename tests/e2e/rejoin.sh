#!/bin/sh
# A client whose link goes quiet comes back into its own vehicle, over ENet on
# 127.0.0.1: the client process is frozen (SIGSTOP) past the peer timeout, so both ends
# see the link drop without a goodbye; the host parks the vehicle, and the thawed
# client reconnects by itself and is handed the same vehicle back.
# Usage: rejoin.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
PORT=$((20000 + $$ % 20000))

# Room for three: the match waits for a third player, so no wave ends the round meanwhile.
timeout 90 "$VELQUOR" $LOCAL --headless --host 3 --port $PORT --seconds 60 >"$WORK/host.log" 2>&1 &
HOST=$!
wait_for "$WORK/host.log" "hosting a match" 10 || fail "the host did not start"
# The client runs without `timeout` around it, so the signals reach it; --seconds ends it.
"$VELQUOR" $LOCAL --headless --join 127.0.0.1:$PORT --seconds 50 --drive 0,1 >"$WORK/client.log" 2>&1 &
CLIENT=$!
wait_for "$WORK/host.log" "vehicles=2 driving=1" 15 || fail "the client did not join"

kill -STOP $CLIENT
wait_for "$WORK/host.log" "parked=1" 20 || { kill -CONT $CLIENT; fail "the host did not park the quiet client's vehicle"; }
kill -CONT $CLIENT
# The way back can take less than a status line's second, so the drop is read from its log line.
wait_for "$WORK/client.log" "trying to get back in" 20 || fail "the thawed client did not notice the drop"
wait_for "$WORK/client.log" "rejoin=rejoined" 20 || fail "the client did not get its vehicle back"
grep -q "rejoined: player object" "$WORK/host.log" || fail "the host did not hand the vehicle back"
wait_for "$WORK/host.log" "parked=0 .*vehicles=2 driving=1" 10 || fail "the vehicle did not answer to its device again"
grep -q "vehicles=3" "$WORK/host.log" && fail "the host built a second vehicle for the returning client"
kill -TERM $CLIENT
wait $CLIENT || fail "the client did not end cleanly"
kill -TERM $HOST
wait $HOST || fail "the host did not end cleanly"
echo "ok"
