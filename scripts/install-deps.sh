#!/bin/sh
# Installs the Debian packages the game and its tests build against.
# Runs apt-get only when something is missing; uses sudo when not root.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev \
  libglm-dev libspdlog-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev \
  libbullet-dev librecast-dev libenet-dev libsdl2-dev libsdl2-ttf-dev libepoxy-dev \
  libsqlite3-dev nlohmann-json3-dev fonts-dejavu-core libzstd-dev libpng-dev \
  xvfb xauth xdotool libgl1-mesa-dri iproute2 util-linux"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
