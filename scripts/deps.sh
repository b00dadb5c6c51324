#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the programs need,
# but only when something is missing, so a prepared machine starts at once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache git pkg-config
  qt6-base-dev qt6-charts-dev qt6-serialport-dev qt6-translations-l10n qt6-qpa-plugins
  libqt6opengl6-dev libxkbcommon-dev libgl-dev libxcb1-dev
  libsqlite3-dev libssl-dev zlib1g-dev libjpeg-dev libzint-dev
  sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2 fonts-wine poppler-utils socat xdotool x11-utils openbox
  dbus-daemon at-spi2-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
