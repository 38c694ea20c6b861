#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks that every C++ file is formatted and that no test waits
# for time without saying why, builds Tunewren's release build (the package's, by Clang)
# with warnings as errors and runs every test on it: the unit and GUI tests, then the
# installed Debian package; then the whole suite again under AddressSanitizer +
# UndefinedBehaviorSanitizer, built by Clang with its locking checks, and under
# ThreadSanitizer, built by GCC; and a short fuzz run of the player. TUNEWREN_QUICK=1 runs
# the first part only.
# Each build is a preset of CMakePresets.json; compiled objects are kept in ccache's folder
# outside the clone, so a second clone on the same machine builds mostly from the cache.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# shellcheck source=scripts/stage-times.sh
source "$here/scripts/stage-times.sh"

stage "install" "$here/scripts/install-deps.sh"
stage "format check" "$here/scripts/check-format.sh"
stage "layer check" "$here/scripts/check-layers.sh"
stage "test waits check" "$here/scripts/check-test-waits.sh"

# A packager names the maintainer; lintian rejects the placeholder address the build falls
# back to. The package is made from this very build, so it is named here.
maintainer=${TUNEWREN_MAINTAINER:-"Tunewren package test <package-test@tunewren.org>"}
stage "release configure" cmake --preset release -DTUNEWREN_MAINTAINER="$maintainer" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
stage "release build" cmake --build --preset release
stage "release suite" ctest --preset release

[ "${TUNEWREN_QUICK:-0}" = 1 ] && exit 0

stage "package" env TUNEWREN_PACKAGE_BUILD="$here/build-release" "$here/scripts/test-package.sh"

# The fuzz run keeps one process busy for a set time and needs nothing but its own build,
# so it runs beside the sanitizer builds, which take longer, and is waited for before any
# suite starts: no timed test shares the machine with it. Beside two compilers it tries a
# third to a half of the inputs it would alone, so it runs half as long again as it did
# alone (120 s), and reaches the same coverage.
"$here/scripts/fuzz.sh" --build-only
stage_in_background "$here/scripts/fuzz.sh" --run-only "${TUNEWREN_FUZZ_SECONDS:-180}"
fuzz=$tunewren_background_pid
"$here/scripts/test-sanitizers.sh" --build-only asan tsan
stage "fuzz run (waited for)" wait "$fuzz"
"$here/scripts/test-sanitizers.sh" --test-only asan tsan
