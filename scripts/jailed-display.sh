#!/bin/sh
# Runs a command inside the network jail (loopback only) with a virtual display, so
# the window tests draw real frames. Usage: jailed-display.sh NETJAIL CMD...
NETJAIL="$1"
shift
exec sh "$NETJAIL" xvfb-run -a -s "-screen 0 1280x720x24" "$@"
