#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages Tunewren needs to build, run and test.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build lld ccache
  qt6-base-dev qt6-svg-dev libqt6svg6
  libsdl2-dev libsndfile1-dev
  fonts-liberation
  xvfb xauth x11-utils xdotool
  desktop-file-utils appstream dpkg-dev file
  clang libclang-rt-14-dev clang-format
  pipewire pipewire-pulse wireplumber pulseaudio-utils
  weston qt6-wayland
  dbus dbus-x11 at-spi2-core python3-pyatspi
  lintian
  libfuse3-dev fuse3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
