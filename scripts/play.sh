#!/bin/sh
# Runs the release build of the game (VELQUOR_BIN names another). With no display it
# says so and plays one single-player round headless, the vehicle driven by a bot: a
# status line each second, then the round-over leaderboard and reward, and the
# program ends (a lone bot's round lasts a few minutes on the game's table).
BIN="${VELQUOR_BIN:-$(dirname "$0")/../build/release/velquor}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "velquor: no display available; playing one single-player round headless, a bot at the wheel."
  exec "$BIN" --headless --host 1 --bot --rounds 1 "$@"
fi
exec "$BIN" "$@"
