#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs COMMAND beside a sound server of its own: PipeWire, WirePlumber and pipewire-pulse
# on a private runtime folder and a private session bus, with a null sink as the default
# output and its monitor as the default input. Nothing of the user's session is touched,
# and everything started here ends with COMMAND.
#
#   bench/with_soundserver.sh COMMAND [ARGUMENTS...]
#
# COMMAND finds the sink as "tunewren_null" (monitor "tunewren_null.monitor"); it gets
# PULSE_SERVER and XDG_RUNTIME_DIR in its environment. Exit status 77: no PipeWire here.
set -euo pipefail

for tool in pipewire wireplumber pipewire-pulse pactl dbus-run-session; do
    if ! command -v "$tool" >/dev/null; then
        echo "with_soundserver: $tool is not installed" >&2
        exit 77
    fi
done

if [[ -z ${TUNEWREN_SOUNDSERVER_INNER:-} ]]; then
    private=$(mktemp -d /tmp/tunewren-soundserver.XXXXXX)
    trap 'rm -rf "$private"' EXIT
    mkdir -p "$private/runtime" "$private/config" "$private/state" "$private/home"
    chmod 700 "$private/runtime"
    # The session bus lives as long as the inner run; WirePlumber wants one.
    TUNEWREN_SOUNDSERVER_INNER=1 XDG_RUNTIME_DIR="$private/runtime" \
        XDG_CONFIG_HOME="$private/config" XDG_STATE_HOME="$private/state" \
        HOME="$private/home" PIPEWIRE_RUNTIME_DIR="$private/runtime" \
        dbus-run-session -- bash "$0" "$@"
    exit $?
fi

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap cleanup EXIT

log=$XDG_RUNTIME_DIR/soundserver.log
pipewire >"$log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/pipewire-0 ]] && break
    sleep 0.05
done
wireplumber >>"$log" 2>&1 &
pids+=($!)
pipewire-pulse >>"$log" 2>&1 &
pids+=($!)
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
for _ in $(seq 200); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
done
if ! pactl info >/dev/null 2>&1; then
    echo "with_soundserver: the sound server did not start:" >&2
    cat "$log" >&2
    exit 1
fi
pactl load-module module-null-sink sink_name=tunewren_null \
    sink_properties=device.description=Tunewren-null rate=44100 channels=2 >/dev/null
for _ in $(seq 100); do
    pactl list sinks short | grep -q tunewren_null && break
    sleep 0.05
done
pactl set-default-sink tunewren_null
pactl set-default-source tunewren_null.monitor
"$@"
