#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak run: builds soak_driver and drives the real main window through a folder of 500
# mixed files (10,000 plays by default), printing descriptors, threads and resident memory
# at the start, after a warm-up and at the end, and any unexpected window.
# Usage: soak.sh [plays]. TUNEWREN_SOAK_BUILD picks the build folder (default build-soak).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TUNEWREN_SOAK_BUILD:-$here/build-soak}
plays=${1:-10000}

start=$SECONDS
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target soak_driver
echo "soak build: $((SECONDS - start)) s"

start=$SECONDS
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$build/bench/soak_driver" "$plays"
echo "soak run: $((SECONDS - start)) s"
