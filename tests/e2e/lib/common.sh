# Sourced by every end-to-end script, right after it reads its arguments:
#   . "$(dirname "$0")/lib/common.sh"
# Runs the script inside the loopback-only jail (when it is at hand and the script is
# not in one already), gives it a work folder that goes at its end together with the
# programs it left running, keeps preferences there instead of the user's own folder,
# and offers LOCAL (the internet probe and LAN search on this machine), fail and
# wait_for.

# Never on a real network.
if [ "${NETJAIL_INSIDE:-}" != 1 ]; then
  JAIL="$(cd "$(dirname "$0")/../../.." && pwd)/shared/netjail"
  [ -f "$JAIL" ] && exec sh "$JAIL" sh "$0" "$@"
fi
WORK=$(mktemp -d)
export XDG_DATA_HOME="$WORK/data"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$WORK"' EXIT
# A signal (ctest's timeout, Ctrl-C) ends the script through the same tidying up.
trap 'exit 1' INT TERM HUP
LOCAL="--probe-address 127.0.0.1 --discovery-target 127.0.0.1"

# fail MESSAGE: says why, shows every log of the run, and ends the script.
fail() { echo "FAIL: $*"; for f in "$WORK"/*.log; do echo "== $f"; cat "$f"; done; exit 1; }
# wait_for FILE TEXT SECONDS: until FILE holds TEXT; status 1 when SECONDS pass first.
wait_for() {
  i=0
  while ! grep -q -- "$2" "$1" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt $(($3 * 10)) ] && return 1; sleep 0.1
  done
}
