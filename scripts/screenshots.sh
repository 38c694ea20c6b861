#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshots of the main window and of every window the program opens,
# on a virtual X display, into docs/screenshots/. Usage: screenshots.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-screenshots"}
"$here/scripts/install-deps.sh"
# A window manager draws the title bars, so that each picture shows its window's caption.
if ! command -v openbox >/dev/null; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends openbox
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tunewren-screenshots

# Runs on the virtual display: starts the window manager, waits until it has taken over
# the screen, then runs the given command.
session="$build/screenshot-session.sh"
cat >"$session" <<'SESSION'
openbox --sm-disable &
wm=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
status=0
"$@" || status=$?
kill "$wm"
exit "$status"
SESSION

# Real X windows, so that the pictures show what a user sees; the sound goes nowhere.
env -u QT_QPA_PLATFORM SDL_AUDIODRIVER=dummy \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  bash "$session" "$build/tools/screenshots/tunewren-screenshots" "$here/docs/screenshots"
