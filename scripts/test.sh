#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks that every C++ file is formatted, builds Tunewren with
# warnings as errors and runs every test: the unit and GUI tests, the installed Debian
# package, the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer and
# under ThreadSanitizer, and a short fuzz run of the player. TUNEWREN_QUICK=1 runs the first
# part only.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-test"
"$here/scripts/install-deps.sh"
"$here/scripts/check-format.sh"

start=$SECONDS
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTUNEWREN_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "build: $((SECONDS - start)) s"

start=$SECONDS
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
echo "tests: $((SECONDS - start)) s"

[ "${TUNEWREN_QUICK:-0}" = 1 ] && exit 0

start=$SECONDS
"$here/scripts/test-package.sh"
echo "package: $((SECONDS - start)) s"

"$here/scripts/test-sanitizers.sh" asan tsan

start=$SECONDS
"$here/scripts/fuzz.sh" "${TUNEWREN_FUZZ_SECONDS:-120}"
echo "fuzz: $((SECONDS - start)) s"
