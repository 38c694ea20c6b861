#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a test or benchmark waits a fixed time (QTest::qWait) without saying why on
# the same line. A wait for a condition (QTRY_*, QSignalSpy::wait, QTest::qWaitFor) ends as
# soon as it can and is not slowed by a busy machine; a fixed wait is right only where time
# itself is the point, such as proving that nothing happens within it, and its comment
# tells the next reader so.
# Fix with: a wait for the condition, or `QTest::qWait(300); // why the time is the point`
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
folders=()
for folder in tests bench; do [ -d "$folder" ] && folders+=("$folder"); done
[ ${#folders[@]} -gt 0 ] || { echo "waits: no tests or bench folder" >&2; exit 1; }
mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ ${#files[@]} -gt 0 ] || { echo "waits: no C++ files under ${folders[*]}" >&2; exit 1; }
# A call counts when it is not itself inside a // comment; its reason is a // comment after
# it on the same line with at least one word.
unexplained=$(awk '
  {
    call = index($0, "qWait(")
    if (call == 0)
      next
    before = substr($0, 1, call - 1)
    if (index(before, "//") > 0)
      next
    after = substr($0, call)
    comment = index(after, "//")
    if (comment == 0 || substr(after, comment + 2) !~ /[[:alnum:]]/)
      print FILENAME ":" FNR ": " $0
  }' "${files[@]}")
if [ -n "$unexplained" ]; then
  echo "fixed waits without a reason on their line (wait for the condition instead, or say" >&2
  echo "why the time is the point in a // comment):" >&2
  echo "$unexplained" >&2
  exit 1
fi
echo "waits: every fixed wait in ${folders[*]} says why"
