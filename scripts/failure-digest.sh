#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the lines that say why tests failed, from the CTest logs given: each failed check
# with its place, each sanitizer report with the first frames of its stacks, a test's crash
# as QtTest tells it, and each failed test with how long it ran (a timeout shows as its
# limit; the log does not name the reason). A CI log shows the start and the end of a long run and
# cuts the middle, where a failed check of a long test sits; printed last, this is kept.
# Usage: failure-digest.sh LOG...
set -uo pipefail
limit=120
for log in "$@"; do
  [ -f "$log" ] || continue
  echo "---- why tests failed, from ${log#"$PWD/"} ----"
  awk '
    # The test whose output follows, as CTest names it in its log.
    /^[0-9]+\/[0-9]+ Testing: / { test = $3 }
    /^SUMMARY: / { print test ": " $0; frames = 0; next }
    /^(FAIL!  :|XPASS  :)/ { print test ": " $0; details = 6; next }
    details > 0 { print "    " $0; details = /^   Loc: / ? 0 : details - 1; next }
    /^(WARNING|ERROR): (ThreadSanitizer|AddressSanitizer|LeakSanitizer)/ {
      print test ": " $0; frames = 24; next
    }
    /runtime error: / { print test ": " $0; next }
    /^(Received signal|QFATAL)/ { print test ": " $0; next }
    /^Test time = / { took = $4 }
    /^Test Failed\.$/ { print test ": failed after " took " s" }
    frames > 0 && NF > 0 { print "    " $0; frames-- }
  ' "$log"
done | head -n "$limit"
