#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The percent bar's waveform, timed from the start of the scan to its last column, beside
# a plain libsndfile read of every frame of the same file (the same blocks and the same
# min/max per sample), run by run in turn, on two files written in a scratch folder:
#   long  a 10-minute 48 kHz 24-bit stereo WAV (165 MiB), page cache warm;
#   rf64  a 5 GB 16-bit stereo RF64, sparse: holes but for ten one-second bursts, so its
#         reads cost no disk, only the system's and libsndfile's work.
# Reports each file's medians in seconds, the frames each side read, and the ratio
# (scan / read; below 1.0 the waveform is there before a plain read would be). The scan
# runs at the idle priority the program gives it: on a busy machine it waits for the
# processor, so its CPU seconds are reported beside its time.
#
#   bench/run_waveform.sh [BENCH_BINARY] [RUNS] [FOLDER]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build-bench/bench/bench_waveform}
runs=${2:-3}
parent=${3:-/var/tmp}
columns=${COLUMNS_WIDE:-382}

if [[ ! -x $bench ]]; then
    echo "no benchmark binary at $bench; build the bench_waveform target first" >&2
    exit 2
fi

folder=$(mktemp -d "$parent/waveformbench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
"$bench" make-long "$folder/long.wav"
"$bench" make-rf64 "$folder/large.rf64"
cat "$folder/long.wav" > /dev/null

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for name in long.wav large.rf64; do
    scans=()
    reads=()
    scan_cpus=()
    read_cpus=()
    for ((run = 1; run <= runs; ++run)); do
        read -r seconds scan_frames cpu < <("$bench" scan "$folder/$name" "$columns")
        scans+=("$seconds")
        scan_cpus+=("$cpu")
        read -r seconds read_frames cpu < <("$bench" read "$folder/$name" 2>/dev/null)
        reads+=("$seconds")
        read_cpus+=("$cpu")
    done
    s=$(printf '%s\n' "${scans[@]}" | median)
    r=$(printf '%s\n' "${reads[@]}" | median)
    sc=$(printf '%s\n' "${scan_cpus[@]}" | median)
    rc=$(printf '%s\n' "${read_cpus[@]}" | median)
    echo "$name: $(du -h --apparent-size "$folder/$name" | cut -f1) ($(du -h "$folder/$name" | cut -f1) on disk), $columns columns, runs: $runs, load: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "  scan runs: ${scans[*]}"
    echo "  read runs: ${reads[*]}"
    awk -v s="$s" -v r="$r" -v sc="$sc" -v rc="$rc" -v sf="$scan_frames" -v rf="$read_frames" 'BEGIN {
        printf "  waveform median %.3f s, CPU %.3f s (%d frames read); plain read median %.3f s, CPU %.3f s (%d frames); ratio %.2f\n",
            s, sc, sf, r, rc, rf, s / r }'
done
