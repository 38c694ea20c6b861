#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Creates a folder of 100,000 WAV files beside 100,000 other files (empty, in /tmp, removed
# afterwards) and times, run by run in turn, the file list re-reading it until filled and
# painted against the shell filtering and sorting the same names. Reports the medians and
# their ratio (file list / shell; the aim is 1.0 or less).
#
#   bench/run_folderread.sh [BENCH_BINARY] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build-browse/bench/bench_folderread}
runs=${2:-9}
count=${FOLDERREAD_COUNT:-100000}

if [[ ! -x $bench ]]; then
    echo "no benchmark binary at $bench; build the bench_folderread target first" >&2
    exit 2
fi

folder=$(mktemp -d /tmp/folderread.XXXXXX)
trap 'rm -rf "$folder"' EXIT

half=$((count / 2))
(
    cd "$folder"
    # Both letter cases, since the list matches "*.wav" without regard to case.
    seq -f 'take%06g.wav' 1 "$half" | xargs touch
    seq -f 'Loop%06g.WAV' 1 "$((count - half))" | xargs touch
    seq -f 'take%06g.txt' 1 "$half" | xargs touch
    seq -f 'cover%06g.jpg' 1 "$((count - half))" | xargs touch
)

milliseconds_since() {
    local start=$1 end
    end=$(date +%s%N)
    awk -v ns="$((end - start))" 'BEGIN { printf "%.2f\n", ns / 1e6 }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Warm the page cache and check that both sides see the same number of files.
listed=$(find "$folder" -maxdepth 1 -type f -iname '*.wav' | sort -f | wc -l)
echo "folder: $folder ($listed WAV files of $((count * 2)))"
"$bench" "$folder" 1 >/dev/null

list_times=()
shell_times=()
for ((run = 1; run <= runs; ++run)); do
    list_times+=("$("$bench" "$folder" 1 2>/dev/null)")
    start=$(date +%s%N)
    find "$folder" -maxdepth 1 -type f -iname '*.wav' | sort -f >/dev/null
    shell_times+=("$(milliseconds_since "$start")")
    printf 'run %d: file list %8s ms   shell %8s ms\n' "$run" "${list_times[-1]}" "${shell_times[-1]}"
done

list_median=$(printf '%s\n' "${list_times[@]}" | median)
shell_median=$(printf '%s\n' "${shell_times[@]}" | median)
ratio=$(awk -v a="$list_median" -v b="$shell_median" 'BEGIN { printf "%.2f", a / b }')
echo "median: file list $list_median ms, shell $shell_median ms, ratio $ratio (aim: <= 1.0)"
