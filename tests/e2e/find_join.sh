#!/bin/sh
# Finding a game and joining it, in separate processes on 127.0.0.1: a host creates a
# game for two, `velquor --find` (searching 127.0.0.1 only) lists it with its address,
# name, players and version, a second device joins at that address and both see the
# match start; a third is refused as the game is full and says so; a single-player
# host is never found, and a search that finds nothing says so and ends with status 1.
# Usage: find_join.sh path/to/velquor
set -u
VELQUOR=$1
. "$(dirname "$0")/lib/common.sh"
# Ports of our own, so parallel runs do not collide.
PORT=$((20000 + ($$ + 7) % 20000))
DISCOVERY=$((40000 + $$ % 20000))
LOCAL="--discovery-target 127.0.0.1 --discovery-port $DISCOVERY --probe-address 127.0.0.1"
VERSION=$("$VELQUOR" --version | sed -n 's/^velquor \([^ ]*\).*/\1/p')

# 1. Found, joined, started.
timeout 60 "$VELQUOR" --headless --host 2 --port $PORT $LOCAL --seconds 25 >"$WORK/host.log" 2>&1 &
HOST=$!
wait_for "$WORK/host.log" "hosting a match" 10 || fail "the host did not start"
timeout 20 "$VELQUOR" --find --seconds 4 $LOCAL >"$WORK/find.log" 2>"$WORK/find-errors.log" || fail "--find failed"
LINE=$(printf '127.0.0.1:%s\tPlayer\t1/2\t%s' "$PORT" "$VERSION")
grep -qxF "$LINE" "$WORK/find.log" || fail "--find did not list the game as \"$LINE\""
ADDRESS=$(cut -f1 "$WORK/find.log" | head -n 1)
timeout 30 "$VELQUOR" --headless --join "$ADDRESS" $LOCAL --seconds 10 >"$WORK/client.log" 2>&1 || fail "the client did not end cleanly"
grep -q "joined=yes" "$WORK/client.log" || fail "the client did not see the match start"
grep -q "joined=yes" "$WORK/host.log" || fail "the host did not see the match start"

# 2. While the two play, a third device is turned away, in its own language.
timeout 60 "$VELQUOR" --headless --host 2 --port $((PORT + 1)) $LOCAL --seconds 25 >"$WORK/host2.log" 2>&1 &
wait_for "$WORK/host2.log" "hosting a match" 10 || fail "the second host did not start"
timeout 30 "$VELQUOR" --headless --join "127.0.0.1:$((PORT + 1))" $LOCAL --seconds 15 >"$WORK/second.log" 2>&1 &
wait_for "$WORK/second.log" "connected=yes" 10 || fail "the second device did not join"
timeout 30 "$VELQUOR" --headless --join "127.0.0.1:$((PORT + 1))" $LOCAL --language es --seconds 8 >"$WORK/third.log" 2>&1
STATUS=$?
[ $STATUS -ne 0 ] || fail "a refused join ended with status 0"
grep -q "La partida está llena." "$WORK/third.log" || fail "the refusal was not told in Spanish"

# 3. A single-player host is never found.
timeout 30 "$VELQUOR" --headless --host 1 --port $((PORT + 2)) $LOCAL --discovery-port $((DISCOVERY + 1)) --seconds 8 >"$WORK/single.log" 2>&1 &
wait_for "$WORK/single.log" "single-player match" 10 || fail "the single-player host did not start"
timeout 20 "$VELQUOR" --find --seconds 2 $LOCAL --discovery-port $((DISCOVERY + 1)) >"$WORK/find-single.log" 2>"$WORK/find-single-errors.log"
STATUS=$?
[ ! -s "$WORK/find-single.log" ] || fail "a single-player game was found"
# Finding nothing is a failed search: status 1, and a line that says so.
[ $STATUS -eq 1 ] || fail "--find that found nothing ended with status $STATUS, not 1"
grep -q "no game found" "$WORK/find-single-errors.log" || fail "--find did not say it found nothing"
wait $HOST || fail "the host did not end cleanly"
echo "OK"
