#!/bin/sh
# Runs the release build of the game. With no display it says so and runs the
# headless host instead (for a while, so the command ends by itself).
BIN="$(dirname "$0")/../build/release/velquor"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "velquor: no display available; running the headless host for 10 seconds."
  exec "$BIN" --headless --host 1 --seconds 10 "$@"
fi
exec "$BIN" "$@"
