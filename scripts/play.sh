#!/bin/sh
# Runs the release build of the game (VELQUOR_BIN names another). With no display it
# says so and runs a dedicated host whose vehicle is a bot, with three bot clients,
# for one round: a status line each second, then the round-over leaderboard and
# reward, and the program ends.
BIN="${VELQUOR_BIN:-$(dirname "$0")/../build/release/velquor}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "velquor: no display available; running a headless host with four bots for one round."
  exec "$BIN" --headless --host 4 --bot --bots 3 --rounds 1 "$@"
fi
exec "$BIN" "$@"
