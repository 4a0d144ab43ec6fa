#!/bin/sh
# A host and a client in separate processes over ENet on 127.0.0.1, both aiming at
# the nearest enemy and firing: the first wave comes, its enemies reach the client,
# the players' shots kill them, and the wave number and kills show on both sides. The
# run is long enough for the sanitizer build on a busy machine (it plays in real time).
# Usage: waves.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
PORT=$((20000 + ($$ + 7) % 20000))

timeout 60 "$VELQUOR" $LOCAL --headless --host 2 --port $PORT --seconds 24 --aim nearest --fire >"$WORK/host.log" 2>&1 &
HOST=$!
wait_for "$WORK/host.log" "hosting a match" 10 || fail "the host did not start"
timeout 60 "$VELQUOR" $LOCAL --headless --join 127.0.0.1:$PORT --seconds 22 --aim nearest --fire >"$WORK/client.log" 2>&1 ||
  fail "the client did not end cleanly"
wait $HOST || fail "the host did not end cleanly"
grep -q "wave=1 " "$WORK/host.log" || fail "the first wave did not begin on the host"
grep -q "wave=1 " "$WORK/client.log" || fail "the wave number did not reach the client"
grep -Eq "enemies=[1-9]" "$WORK/client.log" || fail "no enemy reached the client"
kills() { grep "$2" "$1" | tail -n 1 | sed -n 's/.* kills=\([0-9]*\).*/\1/p'; }
HOST_KILLS=$(kills "$WORK/host.log" "role=host")
CLIENT_KILLS=$(kills "$WORK/client.log" "connected=yes")
[ -n "$HOST_KILLS" ] && [ -n "$CLIENT_KILLS" ] || fail "no kills= in the status lines"
[ $((HOST_KILLS + CLIENT_KILLS)) -gt 0 ] || fail "nobody killed an enemy (host $HOST_KILLS, client $CLIENT_KILLS)"
grep -Eq "pickups=[0-9]+ drops=[0-9]+" "$WORK/host.log" || fail "no pickups= and drops= on the host's status line"
grep -Eq "pickups=[0-9]+ drops=-" "$WORK/client.log" || fail "the client's status line should count pickups only"
DROPS=$(grep "role=host" "$WORK/host.log" | tail -n 1 | sed -n 's/.* drops=\([0-9]*\).*/\1/p')
echo "ok: host kills $HOST_KILLS, client kills $CLIENT_KILLS, drops $DROPS"
