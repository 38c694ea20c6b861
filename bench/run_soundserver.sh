#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Playback through a real sound server, beside a minimal SDL program on the same stack:
# PipeWire, WirePlumber and pipewire-pulse in private folders (bench/with_soundserver.sh),
# a null sink, its monitor recorded by the benchmark itself.
#   1. click (trigger) to first sound at the sink: the first click after start, then later
#      ones; goal: within 3 ms of the minimal SDL program
#   2. the loop seam (a sine of whole cycles, looped): silences of 1 ms or more, jumps in
#      the waveform; goal: none
#   3. dropouts (silent runs of 1 ms or more inside a tone) while two busy processes load
#      both cores; goal: none beyond the minimal program's (the server is not real-time
#      in a container, so a loaded machine starves the server itself)
#   4. the loop seam under the same load
#   5. the device and the sink after the idle time, CPU while released, the click then
#   6. CPU while a 44.1 kHz stereo tone plays, beside the minimal program
#   7. the floor under 6: CPU of PulseAudio's own client (pacat) streaming the same format
#      at the latency Tunewren asks for and at longer ones
#
#   bench/run_soundserver.sh [BENCH_BINARY] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build-audio/bench/bench_soundserver}
runs=${2:-10}
if [[ ! -x $bench ]]; then
    echo "no benchmark binary at $bench; build the bench_soundserver target first" >&2
    exit 2
fi
if [[ -z ${TUNEWREN_SOUNDSERVER_INNER:-} ]]; then
    exec bash "$here/with_soundserver.sh" bash "$0" "$bench" "$runs"
fi

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=pulseaudio
busy() {
    for _ in 1 2; do
        (while :; do :; done) &
        busy_pids+=($!)
    done
}
unbusy() {
    kill "${busy_pids[@]}" 2>/dev/null || true
    wait "${busy_pids[@]}" 2>/dev/null || true
    busy_pids=()
}
busy_pids=()
trap unbusy EXIT

# Percent of a core that COMMAND (reading silence from standard input) uses over SECONDS
# once it has settled, from its user and system ticks in /proc.
client_cpu() {
    local seconds=$1
    shift
    "$@" </dev/zero >/dev/null 2>&1 &
    local pid=$! hz before after
    hz=$(getconf CLK_TCK)
    sleep 1
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v t="$((after - before))" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $(pactl info | grep 'Server Name')"
echo
echo "== 1. click to first sound at the sink"
"$bench" latency sdl "$runs"
"$bench" latency tunewren "$runs"
echo
echo "== 2. the loop seam on a quiet machine"
"$bench" seam 50
echo
echo "== 3. dropouts in a 10 s tone, two busy processes on the cores"
busy
"$bench" dropouts sdl 10
"$bench" dropouts tunewren 10
echo
echo "== 4. the loop seam, same load"
"$bench" seam 50
unbusy
echo
echo "== 5. after the idle time"
"$bench" idle
echo
echo "== 6. CPU"
"$bench" cpu sdl 10
"$bench" cpu tunewren 10
echo
echo "== 7. the floor: PulseAudio's own client (pacat), the same 44.1 kHz stereo stream"
for ms in 12 23 46 93; do
    echo "pacat, latency $ms ms: $(client_cpu 20 pacat --raw --format=s16le --rate=44100 --channels=2 --latency-msec="$ms") % of a core"
done
