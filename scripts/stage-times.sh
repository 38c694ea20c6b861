#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the test scripts: `stage NAME COMMAND...` runs one stage and records how long it
# took. The outermost script that sources this prints every stage's time when it ends, its
# own and those of the scripts it calls, failed or not, so a slow stage shows at a glance.
# Commands started by stage_in_background that may still run.
tunewren_background=()
if [ -z "${TUNEWREN_STAGE_LOG:-}" ]; then
  TUNEWREN_STAGE_LOG=$(mktemp)
  export TUNEWREN_STAGE_LOG
  tunewren_stages_started=$SECONDS
  tunewren_stages_epoch=$(date +%s)
  tunewren_stages_owner=$BASHPID
  tunewren_print_stages() {
    local status=$?
    # A subshell forked for a background stage inherits the trap: only the script prints.
    [ "$BASHPID" = "$tunewren_stages_owner" ] || return 0
    # A script that ends early leaves nothing of its own running.
    local pid
    for pid in "${tunewren_background[@]}"; do
      kill "$pid" 2>/dev/null || true
    done
    # The logs of suites run since this script began, newest last.
    if [ "$status" -ne 0 ]; then
      local logs
      mapfile -t logs < <(find "$PWD" -maxdepth 4 -path '*/Testing/Temporary/LastTest*.log' \
        -newermt "@$tunewren_stages_epoch" -printf '%T@ %p\n' 2>/dev/null | sort -n | cut -d' ' -f2-)
      [ ${#logs[@]} -gt 0 ] && "$(dirname "${BASH_SOURCE[0]}")/failure-digest.sh" "${logs[@]}"
    fi
    echo "---- stage times ($(basename "$0"), exit $status) ----"
    cat "$TUNEWREN_STAGE_LOG"
    printf '%-32s %5d s\n' "all" "$((SECONDS - tunewren_stages_started))"
    rm -f "$TUNEWREN_STAGE_LOG"
  }
  trap tunewren_print_stages EXIT
fi

# Adds a line for a stage timed by its script itself: NAME SECONDS [NOTE].
record_stage() {
  printf '%-32s %5d s%s\n' "$1" "$2" "${3:+  $3}" >>"$TUNEWREN_STAGE_LOG"
}

stage() {
  local name=$1
  shift
  local started=$SECONDS status=0
  echo "== $name"
  "$@" || status=$?
  local took=$((SECONDS - started))
  if [ "$status" -ne 0 ]; then
    record_stage "$name" "$took" "FAILED (exit $status)"
    return "$status"
  fi
  record_stage "$name" "$took"
  echo "== $name: $took s"
}

# Starts COMMAND... in the background and names it in `tunewren_background_pid`; wait for it
# with `stage NAME wait "$tunewren_background_pid"`. It is stopped when the script ends
# before it does.
stage_in_background() {
  "$@" &
  tunewren_background_pid=$!
  tunewren_background+=("$tunewren_background_pid")
}
