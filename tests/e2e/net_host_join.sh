#!/bin/sh
# A host and a client in separate processes over ENet on 127.0.0.1: the client joins,
# both see both vehicles, the client's driving stick reaches the host and its gun
# fires, the host's "everybody joined" reaches the client; leaving removes the
# vehicle; SIGTERM ends both cleanly; a client of a host that goes away leaves; a
# client with no host gives up.
# Usage: net_host_join.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
# A port of our own, so parallel runs do not collide.
PORT=$((20000 + $$ % 20000))

# 1. Join, play for three seconds, leave.
timeout 30 "$VELQUOR" $LOCAL --headless --host 2 --port $PORT --seconds 8 >"$WORK/host.log" 2>&1 &
HOST=$!
wait_for "$WORK/host.log" "hosting a match" 10 || fail "the host did not start"
timeout 30 "$VELQUOR" $LOCAL --headless --join 127.0.0.1:$PORT --seconds 3 --drive 0,1 --aim 1,0 --fire >"$WORK/client.log" 2>&1 || fail "the client did not end cleanly"
grep -Eq "connected=yes .*vehicles=2" "$WORK/client.log" || fail "the client did not hold both vehicles"
grep -q "joined=yes" "$WORK/client.log" || fail "the host's roster decision did not reach the client"
grep -q "session ended" "$WORK/client.log" || fail "the client did not stop cleanly"
# The client's gun: it fires once everybody joined, spending ammunition, at full health.
AMMO=$(grep "connected=yes" "$WORK/client.log" | tail -n 1 | sed -n 's/.* ammo=\([0-9]*\).*/\1/p')
[ -n "$AMMO" ] && [ "$AMMO" -lt 300 ] || fail "the client's --fire spent no ammunition (ammo=$AMMO)"
grep "connected=yes" "$WORK/client.log" | tail -n 1 | grep -q "health=100 down=no" || fail "the client's health is not in its status"
wait $HOST || fail "the host did not end cleanly"
grep "role=host" "$WORK/host.log" | tail -n 1 | grep -q "vehicles=1 " || fail "the leaving client's vehicle stayed on the host"
grep -Eq "connections=2 .*vehicles=2" "$WORK/host.log" || fail "the host did not see the client's vehicle"
grep -Eq "vehicles=2 driving=1" "$WORK/host.log" || fail "the client's stick did not reach the host"

# 2. SIGTERM ends a client, then the host, both with status 0.
PORT=$((PORT + 1))
timeout 30 "$VELQUOR" $LOCAL --headless --host 3 --port $PORT >"$WORK/host2.log" 2>&1 &
HOST=$!
wait_for "$WORK/host2.log" "hosting a match" 10 || fail "the second host did not start"
timeout 30 "$VELQUOR" $LOCAL --headless --join "velquor://127.0.0.1:$PORT" >"$WORK/client2.log" 2>&1 &
CLIENT=$!
timeout 30 "$VELQUOR" $LOCAL --headless --join "127.0.0.1:$PORT" --bot --seed 3 >"$WORK/client3.log" 2>&1 &
CLIENT3=$!
wait_for "$WORK/client2.log" "vehicles=3" 10 || fail "the clients did not join"
wait_for "$WORK/host2.log" "vehicles=3 driving=1" 10 || fail "the bot client did not drive"
kill -TERM $CLIENT
wait $CLIENT || fail "SIGTERM did not end the client cleanly"
wait_for "$WORK/host2.log" "connections=2 .*vehicles=2" 5 || fail "the host kept the stopped client's vehicle"
# 3. The host goes away: the remaining client leaves by itself.
kill -TERM $HOST
wait $HOST || fail "SIGTERM did not end the host cleanly"
grep -q "session ended" "$WORK/host2.log" || fail "the host did not stop cleanly"
wait $CLIENT3 || fail "the client of a stopped host did not end cleanly"
grep -q "left the match" "$WORK/client3.log" || fail "the client did not notice the host leaving"

# 4. Nobody listens: the client gives up with status 1.
timeout 30 "$VELQUOR" $LOCAL --headless --join 127.0.0.1:$((PORT + 1)) >"$WORK/lonely.log" 2>&1
[ $? -eq 1 ] || fail "a client without a host did not give up"
grep -q "couldn't reach the host" "$WORK/lonely.log" || fail "no line says the host was not reached"
echo "ok"
