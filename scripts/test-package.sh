#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package in its own build folder, installs it (with dpkg -i when run as
# root, else unpacked into a scratch folder; TUNEWREN_PACKAGE_UNPACK=1 forces the latter),
# checks the installed desktop files with their validators and starts the installed program:
# on the offscreen platform it must keep running, and on a virtual X display its main window
# must appear.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TUNEWREN_PACKAGE_BUILD:-$here/build-package}
# A packager names the maintainer; lintian rejects the placeholder address the build
# falls back to.
maintainer=${TUNEWREN_MAINTAINER:-"Tunewren package test <package-test@tunewren.org>"}
app_id=io.github.tunewren.Tunewren
cd "$here"
"$here/scripts/install-deps.sh"

fail() {
  echo "test-package: $*" >&2
  exit 1
}

start=$SECONDS
# Only what the package holds is built; the install step then builds nothing more. A build
# folder that is configured already (the test command's release build, with the suite) is
# used as it is, so the package holds the very program the suite ran.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" -DBUILD_TESTING=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DTUNEWREN_MAINTAINER="$maintainer" >/dev/null
fi
cmake --build "$build" --target tunewren tunewren_icons tunewren_package_docs
rm -f "$build"/tunewren_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tunewren_*.deb)
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, built in $((SECONDS - start)) s"

# Debian's own checker: no error and no warning. Its informational and pedantic notes
# are shown, not held against the package.
lintian_log="$build/lintian.log"
lintian --pedantic --display-info "$deb" >"$lintian_log" 2>&1 || true
if grep -q '^[EW]: ' "$lintian_log"; then
  grep '^[EW]: ' "$lintian_log" >&2
  fail "lintian reports errors or warnings"
fi
echo "lintian: no error, no warning ($(grep -c '^[IPX]: ' "$lintian_log" || true) notes in $lintian_log)"
for field in Maintainer Homepage Recommends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field field"
done
contents=$(dpkg-deb -c "$deb")
for file in doc/tunewren/copyright doc/tunewren/changelog.Debian.gz man/man1/tunewren.1.gz; do
  grep -q "/usr/share/$file\$" <<<"$contents" || fail "no /usr/share/$file in the package"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for needed in libqt6widgets6 libqt6svg6 libsdl2-2.0-0 libsndfile1 fonts-liberation; do
  grep -q "\b$needed\b" <<<"$depends" || fail "the package does not depend on $needed"
done

scratch=$(mktemp -d)
installed_by_us=0
cleanup() {
  if [ "$installed_by_us" -eq 1 ]; then
    dpkg -r tunewren >/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

if [ "$(id -u)" -eq 0 ] && [ "${TUNEWREN_PACKAGE_UNPACK:-0}" != 1 ]; then
  dpkg-query -W -f='${Status}' tunewren 2>/dev/null | grep -q "install ok installed" ||
    installed_by_us=1
  dpkg -i "$deb" >/dev/null || fail "dpkg -i refused the package"
  root=""
else
  dpkg -x "$deb" "$scratch/root"
  root="$scratch/root"
fi
usr="$root/usr"
program="$usr/bin/tunewren"

[ -x "$program" ] || fail "no program at $program"
for file in \
  "share/applications/$app_id.desktop" \
  "share/metainfo/$app_id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$app_id.svg" \
  "share/doc/tunewren/README.md"; do
  [ -s "$usr/$file" ] || fail "missing $file"
done
for size in 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  file -b "$png" | grep -q "PNG image data, $size x $size" || fail "no $size x $size icon"
done
grep -qx "Icon=$app_id" "$usr/share/applications/$app_id.desktop" || fail "wrong Icon= entry"
grep -qxE "Exec=tunewren( %f)?" "$usr/share/applications/$app_id.desktop" || fail "wrong Exec= entry"
desktop-file-validate "$usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
  fail "appstreamcli rejects the metainfo file"
echo "installed files: in place, desktop entry and metainfo valid"

# The program runs in a folder and with settings of its own, never the user's.
mkdir -p "$scratch/home" "$scratch/config" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cd "$scratch/home"
run_env=(env -u QT_QPA_PLATFORM HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
  XDG_RUNTIME_DIR="$scratch/runtime" SDL_AUDIODRIVER=dummy)

# Offscreen: a program that fails to start (a missing library, plugin or font) ends at
# once; one that runs is still there when timeout stops it, which exits with 124.
status=0
"${run_env[@]}" QT_QPA_PLATFORM=offscreen timeout 2 "$program" >"$scratch/offscreen.log" 2>&1 ||
  status=$?
[ "$status" -eq 124 ] || { cat "$scratch/offscreen.log" >&2; fail "the program ended with $status"; }
echo "offscreen: still running after 2 s"

# Xvfb: the main window, titled "Tunewren", must be shown (mapped) on the display.
cat >"$scratch/look.sh" <<'EOF'
"$@" &
pid=$!
for _ in $(seq 1 100); do
  window=$(xwininfo -root -tree | grep '"Tunewren": ("tunewren"' | head -1 || true)
  id=$(awk '{print $1}' <<<"$window")
  if [ -n "$id" ] && xwininfo -id "$id" | grep -q "Map State: IsViewable"; then
    echo "$window"
    kill "$pid"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || exit 1
  sleep 0.1
done
kill "$pid"
exit 1
EOF
# -noreset: the look's xwininfo may be the server's last client before the program has
# connected, and a server that resets as it leaves drops a client connecting meanwhile.
"${run_env[@]}" xvfb-run --auto-servernum \
  --server-args="-screen 0 1024x768x24 -noreset" bash "$scratch/look.sh" "$program" >"$scratch/x.log" 2>&1 ||
  { cat "$scratch/x.log" >&2; fail "the main window did not appear"; }
echo "X display: main window seen: $(sed -n 's/^ *//p' "$scratch/x.log" | head -1)"
echo "test-package: passed in $((SECONDS - start)) s"
