#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole test suite under AddressSanitizer with UndefinedBehaviorSanitizer, and
# under ThreadSanitizer, and runs it each time.
# Usage: test-sanitizers.sh [--build-only | --test-only] [asan|tsan]...
# Each is the preset of the same name in CMakePresets.json. The AddressSanitizer build is
# Clang's, which also checks the locking annotations (-Wthread-safety, as errors), and its
# suite includes the proof that a read without its lock stops the build
# (tests/threadsafety); the ThreadSanitizer build is GCC's.
# The ThreadSanitizer run starts with its controls (tests/sanitizers/racy_threads.cpp):
# deliberate races that must be reported, so that a silent suite means something.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# shellcheck source=scripts/stage-times.sh
source "$here/scripts/stage-times.sh"
phase=all
case "${1:-}" in
  --build-only) phase=build; shift ;;
  --test-only) phase=test; shift ;;
esac
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(asan tsan)

# die_after_fork=0: a child forked from a threaded test process (seen in the sound-server
# test, which starts a sound server and a recorder) may start a thread before it execs, and
# by default the checker kills it, failing the test for nothing of ours.
tsan_options="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$here/tests/sanitizers/tsan.supp"

# Runs each control case under the suite's own options and suppressions: a case marked
# "race" must be reported as a race in the control's own source, one marked "none" must
# run clean. Fails when any is not.
run_tsan_controls() {
  local control="$1/tests/sanitizers/racy_threads"
  local name expected output status found failed=0
  while read -r name expected; do
    set +e
    output=$(SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="$tsan_options" \
      timeout 120 "$control" "$name" 2>&1)
    status=$?
    set -e
    found=none
    if grep -q '^SUMMARY: ThreadSanitizer: data race .*racy_threads\.cpp' <<<"$output"; then
      found=race
    elif grep -q 'ThreadSanitizer' <<<"$output" || [ "$status" -ne 0 ]; then
      found="something else (exit status $status)"
    fi
    if [ "$found" = "$expected" ]; then
      echo "tsan control $name: $found, as it must be"
    else
      echo "tsan control $name: expected $expected, got $found:" >&2
      echo "$output" >&2
      failed=1
    fi
  done < <(TSAN_OPTIONS="$tsan_options" "$control" --list)
  return "$failed"
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    asan | tsan) ;;
    *) echo "unknown sanitizer build: $kind" >&2; exit 2 ;;
  esac
  build="$here/build-$kind"
  if [ "$phase" != test ]; then
    stage "$kind configure" cmake --preset "$kind"
    # Only the tests and what they run: the tools and benchmarks add build time and
    # nothing to check.
    stage "$kind build" cmake --build --preset "$kind" --target tunewren_suite
  fi
  [ "$phase" = build ] && continue

  [ "$kind" = tsan ] && stage "tsan controls" run_tsan_controls "$build"

  # Qt and SDL are not instrumented: leaks inside them are theirs, not ours.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:verify_asan_link_order=0:suppressions=$here/tests/sanitizers/lsan.supp" \
  LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  TSAN_OPTIONS="$tsan_options" \
    stage "$kind suite" ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600 -R '^(tst_|threadsafety_)'
done
