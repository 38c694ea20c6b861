#!/usr/bin/env bash
# Installs what is missing, builds Tunewren with warnings as errors and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-test"
"$here/scripts/install-deps.sh"

start=$SECONDS
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTUNEWREN_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "build: $((SECONDS - start)) s"

start=$SECONDS
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
echo "tests: $((SECONDS - start)) s"
