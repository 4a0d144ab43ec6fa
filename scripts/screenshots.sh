#!/bin/sh
# The gallery (docs/gallery.md): every picture taken by the game itself, in English and
# in Spanish, each run from a fresh data folder as on a first start, in a window under
# a virtual display. Run inside the network jail (make screenshots does): the join
# screen's picture needs a game on loopback to find, and the matches with bots talk
# over loopback.
# Usage: screenshots.sh [VELQUOR [OUT]]   (defaults: build/release/velquor, docs/images)
# SHOTS="revive join" takes only those.
set -e
VELQUOR="${1:-build/release/velquor}"
OUT="${2:-docs/images}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

# take FILE LANGUAGE ARGS...: one picture; its "wrote" line (what it shows) in $WORK/wrote.
take() {
  file="$1"
  language="$2"
  shift 2
  rm -rf "$WORK/data"
  xvfb-run -a -s "-screen 0 1280x720x24" "$VELQUOR" --language "$language" --data-dir "$WORK/data" \
    --screenshot "$file" "$@" > "$WORK/log" 2>&1 || { cat "$WORK/log"; exit 1; }
  grep "wrote $file" "$WORK/log" > "$WORK/wrote" || { cat "$WORK/log"; exit 1; }
}

# reviving: the local vehicle is down and the first other vehicle stands within reach
# of it (the status fields' at=[(x,z) (x,z) ...]), so its revive bar fills.
reviving() {
  grep -q "down=yes" "$WORK/wrote" &&
    sed 's/.* at=\[(\([-0-9.]*\),\([-0-9.]*\)) (\([-0-9.]*\),\([-0-9.]*\)).*/\1 \2 \3 \4/' "$WORK/wrote" |
    awk '{ dx = $1 - $3; dz = $2 - $4; exit !(NF == 4 && dx * dx + dz * dz < 25) }'
}

# shot NAME SHOWS FRAMES... -- ARGS...: NAME.png in English and NAME-es.png in Spanish,
# each taken after the first of FRAMES whose picture shows SHOWS (a pattern of the
# status fields its "wrote" line carries, or "reviving"): a match with bots plays out
# a little differently each time, as their traffic meets the frames.
wanted() { [ -z "${SHOTS:-}" ] || echo " $SHOTS " | grep -q " $1 "; }

shot() {
  name="$1"
  shows="$2"
  shift 2
  wanted "$name" || return 0
  frames=""
  while [ "$1" != "--" ]; do
    frames="$frames $1"
    shift
  done
  shift
  for language in en es; do
    file="$OUT/$name.png"
    [ "$language" = es ] && file="$OUT/$name-es.png"
    taken=""
    for n in $frames; do
      take "$file" "$language" --frames "$n" "$@"
      if { [ "$shows" = reviving ] && reviving; } || { [ "$shows" != reviving ] && grep -Eq "$shows" "$WORK/wrote"; }; then
        taken=yes
        break
      fi
    done
    [ -n "$taken" ] || { echo "screenshots: no picture of $name showed \"$shows\"" >&2; exit 1; }
    echo "screenshots: $file ($(sed 's/.*(frame \([0-9]*\).*/frame \1/' "$WORK/wrote"))"
  done
}

shot menu "scene=Menu" 200 -- 
shot garage "scene=Menu" 420 -- --click UpgradeAndCustomize,Next,Next
shot settings "scene=Menu" 300 -- --click Settings
# A game on this machine for the join screen to find.
if wanted join; then
  "$VELQUOR" --headless --host 3 --port 7811 --data-dir "$WORK/host" > "$WORK/host.log" 2>&1 &
  host=$!
  shot join "scene=Menu" 500 -- --click Play,Multiplayer,Join --discovery-target 127.0.0.1
  kill "$host"
  wait "$host" 2>/dev/null || true
fi
shot wave3 "wave=3 " 3000 3100 3200 -- --host 1 --bot --seed 3
# Downed, and a bot teammate beside it reviving it.
shot revive reviving 1250 1300 1350 1200 1400 1150 2250 2300 2350 2400 2450 -- --host 2 --bots 1
shot roundover "down=yes" 1500 -- --host 1
shot split4 "seats=4|vehicles=4" 600 -- --local 4
