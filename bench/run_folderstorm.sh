#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's responsiveness while another program writes 1,000 small WAV files into the
# folder it shows: the main window with its folder watch on, beside the same window with
# the watch off, run in turn. Three storms: as fast as the disk takes them into an empty
# folder, one file a millisecond (a storm longer than the longest wait, so the list is
# read again while it goes on), and as fast as possible into a folder of 20,000 files.
# Reports, per storm and side, the medians over the runs of the 99th-percentile and the
# worst lateness of a 10 ms timer on the window's thread, and the re-reads made.
#
#   bench/run_folderstorm.sh [BENCH_BINARY] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build/bench/bench_folderstorm}
runs=${2:-5}

if [[ ! -x $bench ]]; then
    echo "no benchmark binary at $bench; build the bench_folderstorm target first" >&2
    exit 2
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The window reads and writes no settings of the user's.
XDG_CONFIG_HOME=$(mktemp -d /tmp/folderstorm-config.XXXXXX)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

field() { # field NAME LINE
    sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

storm() { # storm LABEL ARGS...
    local label=$1
    shift
    local side line
    declare -A p99 worst rereads
    for ((run = 1; run <= runs; ++run)); do
        for side in on off; do
            if [[ $side == on ]]; then
                line=$("$bench" "$@" 2>/dev/null)
            else
                line=$("$bench" --no-watch "$@" 2>/dev/null)
            fi
            p99[$side]+="$(field late_p99_ms "$line") "
            worst[$side]+="$(field late_max_ms "$line") "
            rereads[$side]+="$(field rereads "$line") "
            if [[ $side == on && $(field selection_kept "$line") != yes ]]; then
                echo "  run $run: the selection was lost: $line" >&2
            fi
        done
    done
    for side in on off; do
        printf '%-34s watch %-3s  late p99 %7s ms   worst %7s ms   re-reads %s\n' "$label" "$side" \
            "$(tr ' ' '\n' <<<"${p99[$side]}" | sed '/^$/d' | median)" \
            "$(tr ' ' '\n' <<<"${worst[$side]}" | sed '/^$/d' | median)" \
            "$(tr ' ' '\n' <<<"${rereads[$side]}" | sed '/^$/d' | median)"
    done
}

echo "$runs runs per side, medians; lateness of a 10 ms timer on the window's thread"
storm "1,000 files at once, empty folder" --files 1000
storm "1,000 files, one a millisecond" --files 1000 --pace-us 1000
storm "1,000 files into 20,000" --files 1000 --existing 20000
