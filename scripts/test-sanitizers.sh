#!/usr/bin/env bash
# Builds the whole test suite under AddressSanitizer with UndefinedBehaviorSanitizer, and
# under ThreadSanitizer, and runs it each time. Usage: test-sanitizers.sh [asan|tsan]...
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(asan tsan)

for kind in "${kinds[@]}"; do
  case "$kind" in
    asan) sanitize="address,undefined" ;;
    tsan) sanitize="thread" ;;
    *) echo "unknown sanitizer build: $kind" >&2; exit 2 ;;
  esac
  build="$here/build-$kind"
  start=$SECONDS
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTUNEWREN_SANITIZE="$sanitize" \
    -DTUNEWREN_WERROR=ON >/dev/null
  # Only the tests: the tools and benchmarks add build time and nothing to check.
  tests=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(tst_[a-z_0-9]*\)$/\1/p' | grep -v '_autogen$')
  # shellcheck disable=SC2086
  cmake --build "$build" -j"$(nproc)" --target $tests
  echo "$kind build: $((SECONDS - start)) s"

  start=$SECONDS
  # Qt and SDL are not instrumented: leaks inside them are theirs, not ours.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:verify_asan_link_order=0:suppressions=$here/tests/sanitizers/lsan.supp" \
  LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/sanitizers/tsan.supp" \
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600 -R '^tst_'
  echo "$kind tests: $((SECONDS - start)) s"
done
