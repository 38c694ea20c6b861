#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times Tunewren from exec to its first painted frame beside the barest Qt Widgets window
# of the same size (bench_startup_bare), run by run in turn on one virtual X display,
# and reports both medians and their ratio (the aim is 1.10 or less). A second peer, the
# same window with one push button of text, shows what any text costs on its own: the bare
# window never starts the font system. The same preloaded probe (startup_probe) stamps the
# first frame in all three and ends the process there.
# Tunewren starts in a scratch folder of 40 WAV files with settings of its own.
#
#   bench/run_startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
runs=${2:-41}
program=$build/src/tunewren
bare=$build/bench/bench_startup_bare
probe=$build/bench/libstartup_probe.so

for needed in "$program" "$bare" "$probe"; do
    if [[ ! -e $needed ]]; then
        echo "no $needed; build the tunewren, bench_startup_bare and startup_probe targets" >&2
        exit 2
    fi
done

if [[ ${STARTUP_ON_DISPLAY:-0} != 1 ]]; then
    exec env STARTUP_ON_DISPLAY=1 xvfb-run --auto-servernum \
        --server-args="-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi

work=$(mktemp -d /tmp/startup-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/folder" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
header='RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00data\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
for i in $(seq -w 1 40); do
    printf "$header" >"$work/folder/take$i.wav"
done
cd "$work/folder"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime SDL_AUDIODRIVER=dummy
export QT_QPA_PLATFORM=xcb

# The spread of a run's times: the first and third quartiles, "q1-q3".
quartiles() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%s-%s\n", v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

first_frame() {
    STARTUP_T0=$EPOCHREALTIME LD_PRELOAD=$probe "$@"
}

# Warm the page cache, the font cache and the dynamic loader's paths.
first_frame "$bare" >/dev/null
first_frame "$bare" --text >/dev/null
first_frame "$program" >/dev/null

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
bare_times=()
text_times=()
program_times=()
for ((run = 1; run <= runs; ++run)); do
    bare_times+=("$(first_frame "$bare")")
    text_times+=("$(first_frame "$bare" --text)")
    program_times+=("$(first_frame "$program")")
    printf 'run %2d: bare window %7s ms   with one text %7s ms   tunewren %7s ms\n' "$run" \
        "${bare_times[-1]}" "${text_times[-1]}" "${program_times[-1]}"
done

bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
text_median=$(printf '%s\n' "${text_times[@]}" | median)
program_median=$(printf '%s\n' "${program_times[@]}" | median)
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
echo "median to the first frame: bare window $bare_median ms, with one text $text_median ms, tunewren $program_median ms"
echo "quartiles: bare window $(printf '%s\n' "${bare_times[@]}" | quartiles) ms, with one text $(printf '%s\n' "${text_times[@]}" | quartiles) ms, tunewren $(printf '%s\n' "${program_times[@]}" | quartiles) ms"
echo "ratio tunewren / bare window: $(ratio "$program_median" "$bare_median") (aim: 1.10 or less)"
echo "ratio window with one text / bare window: $(ratio "$text_median" "$bare_median")"
echo "ratio tunewren / window with one text: $(ratio "$program_median" "$text_median")"
