#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copies one file of SIZE_MB (1024 unless set) in a scratch folder on the disk that holds
# it, run by run in turn: Tunewren's copy routine (2048-byte blocks into an unnamed file,
# flushed, linked into place) against dd with the same block size, flushed as well (conv=fsync).
# The page cache is warm (the source was just read) unless DROP_CACHES=1 and the machine
# allows dropping it before every run. Reports each tool's median in seconds and MB/s and
# the ratio (Tunewren / dd; 1.0 means as fast).
#
#   bench/run_copy.sh [BENCH_BINARY] [RUNS] [FOLDER]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build-bench/bench/bench_copy}
runs=${2:-5}
parent=${3:-/var/tmp}
size_mb=${SIZE_MB:-1024}

if [[ ! -x $bench ]]; then
    echo "no benchmark binary at $bench; build the bench_copy target first" >&2
    exit 2
fi

folder=$(mktemp -d "$parent/copybench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
head -c "$((size_mb * 1024 * 1024))" /dev/urandom > "$folder/source.wav"
cat "$folder/source.wav" > /dev/null

settle() {
    rm -f "$folder/copy.wav"
    sync
    if [[ ${DROP_CACHES:-0} == 1 ]]; then
        echo 3 > /proc/sys/vm/drop_caches
    fi
}

seconds_of_dd() {
    local start end
    start=$(date +%s%N)
    dd if="$folder/source.wav" of="$folder/copy.wav" bs=2048 conv=fsync status=none
    end=$(date +%s%N)
    awk -v ns="$((end - start))" 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

tunewren=()
dd_runs=()
for ((run = 1; run <= runs; ++run)); do
    settle
    tunewren+=("$("$bench" "$folder/source.wav" "$folder/copy.wav")")
    cmp -s "$folder/source.wav" "$folder/copy.wav" || { echo "copy differs from source" >&2; exit 1; }
    settle
    dd_runs+=("$(seconds_of_dd)")
done

t=$(printf '%s\n' "${tunewren[@]}" | median)
d=$(printf '%s\n' "${dd_runs[@]}" | median)
echo "file: ${size_mb} MB in $folder ($(df --output=fstype "$folder" | tail -1)), runs: $runs, cache: $([[ ${DROP_CACHES:-0} == 1 ]] && echo dropped || echo warm)"
echo "tunewren runs: ${tunewren[*]}"
echo "dd runs:       ${dd_runs[*]}"
awk -v t="$t" -v d="$d" -v mb="$size_mb" 'BEGIN {
    printf "tunewren median %.3f s (%.0f MB/s), dd bs=2048 median %.3f s (%.0f MB/s), ratio %.2f\n",
        t, mb / t, d, mb / d, t / d }'
