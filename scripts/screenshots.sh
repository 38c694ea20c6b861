#!/usr/bin/env bash
# Takes the README's screenshots of the main window and of every window the program opens,
# on a virtual X display, into docs/screenshots/. Usage: screenshots.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-screenshots"}
"$here/scripts/install-deps.sh"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tunewren-screenshots

# Real X windows, so that the pictures show what a user sees; the sound goes nowhere.
env -u QT_QPA_PLATFORM SDL_AUDIODRIVER=dummy \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  "$build/tools/screenshots/tunewren-screenshots" "$here/docs/screenshots"
