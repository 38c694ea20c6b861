#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the player's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz and runs it for a set time.
# Usage: fuzz.sh [--build-only | --run-only] [seconds, default 180]
# New inputs collect in build-fuzz/fuzz/corpus, so a later run goes on from there; a
# crash leaves its input in build-fuzz/fuzz/crashes and fails the script.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
phase=all
case "${1:-}" in
  --build-only) phase=build; shift ;;
  --run-only) phase=run; shift ;;
esac
seconds=${1:-180}
build="$here/build-fuzz"
cd "$here"
# shellcheck source=scripts/stage-times.sh
source "$here/scripts/stage-times.sh"

if [ "$phase" != run ]; then
  "$here/scripts/install-deps.sh"
  stage "fuzz configure" cmake --preset fuzz
  stage "fuzz build" cmake --build --preset fuzz
fi
[ "$phase" = build ] && exit 0

corpus="$build/fuzz/corpus"
crashes="$build/fuzz/crashes"
mkdir -p "$corpus" "$crashes"
log="$build/fuzz/last-run.log"
start=$SECONDS
# One process: the player's output is process-wide, and two cores are all there is.
# Leaks are looked for after each input; -rss_limit_mb catches an input that makes the
# player allocate without bound.
set +e
SDL_AUDIODRIVER=dummy \
ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$build/fuzz/fuzz_player" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
  "$corpus" "$build/fuzz/seed-corpus" "$here/tests/data/fuzz-regressions" >"$log" 2>&1
status=$?
set -e
grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
echo "fuzz run: $((SECONDS - start)) s, $(ls "$corpus" | wc -l) files in the corpus folder, exit $status"
record_stage "fuzz run" "$((SECONDS - start))" "$([ "$status" -eq 0 ] || echo "FAILED (exit $status)")"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$crashes")" ]; then
  tail -n 60 "$log" >&2
  echo "crash inputs in $crashes: $(ls "$crashes")" >&2
  exit 1
fi
