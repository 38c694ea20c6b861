#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the audio player beside its peers, in one run:
#   1. Open+Play to the first frame the device takes, beside SDL opening a device afresh
#      (dummy driver); goal: within one device period plus 2 ms.
#   1b. the same, with and without a waveform being worked out meanwhile (of a 10-minute
#      48 kHz 24-bit stereo file), in turn; goal: the medians within 0.5 ms
#   2. Peak RSS while a 3 GB WAV plays, beside the idle process and `aplay -D null` on the
#      same file (when alsa-utils is there); goal: within 16 MB of idle. The file is sparse,
#      made in /tmp and removed afterwards.
#   3. CPU while a 44.1 kHz stereo file plays, beside the idle device (getrusage over a few
#      seconds); goal: under 1 % of a core.
#   4. Silence between loop passes, recorded with the disk driver; goal: at most one device
#      period.
#
#   bench/run_playback.sh [BENCH_BINARY] [SECONDS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build-audio/bench/bench_playback}
seconds=${2:-5}

if [[ ! -x $bench || ! -x $(dirname "$bench")/bench_waveform ]]; then
    echo "no bench_playback or bench_waveform beside it at $bench; build both targets first" >&2
    exit 2
fi

work=$(mktemp -d /tmp/playback-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen

# A 10 s file for the start and CPU figures, a short one for the loop.
"$bench" makesignal "$work/ten-seconds.wav" 441000
"$bench" makesignal "$work/loop.wav" 4410
"$bench" makewav "$work/three-gb.wav" 3000000000

# The start and loop figures hang on the scheduler: a busy machine shows in the tail.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
echo "== 1. start latency (dummy driver)"
SDL_AUDIODRIVER=dummy "$bench" latency "$work/ten-seconds.wav" 60

echo
echo "== 1b. start latency beside a waveform being worked out (dummy driver)"
# The same 10-minute file the waveform's own benchmark times, made by it.
"$(dirname "$bench")/bench_waveform" make-long "$work/ten-minutes-24bit.wav"
SDL_AUDIODRIVER=dummy "$bench" waveformlatency "$work/ten-seconds.wav" \
    "$work/ten-minutes-24bit.wav" 150

echo
echo "== 2. memory while playing a 3 GB WAV for $seconds s (dummy driver)"
SDL_AUDIODRIVER=dummy "$bench" memory "$work/three-gb.wav" "$seconds"
if command -v aplay >/dev/null; then
    aplay_kb=$("$bench" peer "$seconds" aplay -q -D null "$work/three-gb.wav")
    true_kb=$("$bench" peer 1 sleep 0.2)
    echo "peer: aplay -D null on the same file: peak RSS $aplay_kb kB (a bare sleep: $true_kb kB)"
else
    echo "peer: aplay not installed (apt-get install alsa-utils), not measured"
fi

echo
echo "== 3. CPU while a 44.1 kHz stereo 16-bit file plays, $seconds s (dummy driver)"
SDL_AUDIODRIVER=dummy "$bench" cpu "$work/ten-seconds.wav" "$seconds"

echo
echo "== 4. silence between loop passes (disk driver)"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" "$bench" loopgap "$work/loop.wav" 40 \
    2> >(grep -v 'disk i/o audio driver\|Writing to file' >&2)
