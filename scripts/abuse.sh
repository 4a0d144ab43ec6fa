#!/bin/sh
# Hostile traffic against the built host, inside the loopback-only network jail: a
# half-open connect flood and idle (never ready) connections at the door, garbage floods
# of rising rate, a malformed-message flood, a flood of commands the game refuses, and
# players behind a lossy, slow link. Prints one figure per line.
# ABUSE_LOSSY_SECONDS sets the lossy run (default 60; 600 for the ten-minute figure).
# Usage: abuse.sh [path/to/netjail]
set -e
cd "$(dirname "$0")/.."
JAIL=${1:-../shared/netjail}
VELQUOR=build/release/velquor
TOOL=build/release/bench/abuse_net
[ -x "$VELQUOR" ] && [ -x "$TOOL" ] || { echo "abuse: build the release tree first (make build-release)"; exit 1; }
[ -e "$JAIL" ] || { echo "abuse: the network jail $JAIL is missing; nothing is sent without it"; exit 1; }
# Bounded: every phase stops by itself; this is the backstop.
LIMIT=$(( ${ABUSE_LOSSY_SECONDS:-60} + 600 ))
exec timeout "$LIMIT" sh "$JAIL" "$TOOL" "$VELQUOR" --lossy-seconds "${ABUSE_LOSSY_SECONDS:-60}"
