#!/bin/sh
# Runs a command in a network namespace of its own with only loopback, even when the
# caller is already inside the jail: end-to-end scripts that run side by side then
# never meet on a port. Falls back to the caller's namespace when the jail is absent.
# Usage: own-loopback.sh CMD...
JAIL="$(cd "$(dirname "$0")/../.." && pwd)/shared/netjail"
if [ -f "$JAIL" ]; then
  NETJAIL_INSIDE= exec sh "$JAIL" "$@"
fi
exec "$@"
