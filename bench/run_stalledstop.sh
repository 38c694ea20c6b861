#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Space in the main window while the playing file's read is blocked on a file system that
# stopped answering (the tests' stalling FUSE file system, mounted in a private mount
# namespace: run as root with /dev/fuse), beside the same Space while a file on a working
# disk plays. Goal: the same time, well under a millisecond; the read itself never returns.
# The sound-server peers (paplay, aplay) cannot be told to stop from outside in a
# comparable way, so the peer is the program's own stop on a working disk.
#
#   bench/run_stalledstop.sh [BENCH_BINARY] [ROUNDS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build-audio/bench/bench_stalledstop}
rounds=${2:-5}

if [[ ! -x $bench ]]; then
    echo "no benchmark binary at $bench; build the bench_stalledstop target first" >&2
    exit 2
fi

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$bench" "$rounds"
