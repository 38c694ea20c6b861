#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the driver given as $1 on a headless weston of its own (private runtime folder,
# no configuration file), with Qt's own title bars, and removes both afterwards.
# Exit code 77 (skipped) when weston or Qt's Wayland plugin is missing.
set -euo pipefail

driver=$1
shift

command -v weston >/dev/null || { echo "weston is not installed"; exit 77; }
if ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
  echo "Qt's Wayland plugin (qt6-wayland) is not installed"
  exit 77
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime
socket=wayland-tunewren
weston --backend=headless-backend.so --socket="$socket" --no-config --idle-time=0 \
  --width=1280 --height=800 --log="$runtime/weston.log" &
weston_pid=$!

# The compositor is ready once its socket exists.
for _ in $(seq 1 200); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || { cat "$runtime/weston.log"; exit 1; }
  sleep 0.05
done
[ -S "$runtime/$socket" ] || { echo "weston did not start"; cat "$runtime/weston.log"; exit 1; }

# A headless compositor has no seat, and Qt's Wayland text input then dereferences the
# missing keyboard as soon as a line edit draws its cursor: no input method here.
status=0
env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_IM_MODULE=none \
  QT_WAYLAND_DISABLE_WINDOWDECORATION= "$driver" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- weston's log ---"
  cat "$runtime/weston.log"
fi
exit "$status"
