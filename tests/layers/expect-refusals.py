#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Passes when the layer check refuses the fixture tree ROOT for exactly the lines marked in
# it, each for the reason marked, and for nothing else. A check that stopped at the first
# offence, reported a line that keeps to the table, or refused for a wrong reason (the
# table unread, a wrong folder blamed) fails here.
# A marked line is the include after a comment "// refused: REASON"; a file that breaks
# the layers as a whole says "// refused in the whole file: REASON".
# Run as: expect-refusals.py CHECK_SCRIPT ROOT
import os
import re
import subprocess
import sys

MARK = re.compile(r"^// refused(?P<whole> in the whole file)?: (?P<reason>.+)$")


def expected_refusals(root):
    expected = []
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
            for number, line in enumerate(lines, 1):
                mark = MARK.match(line)
                if mark:
                    prefix = f"{path}: " if mark["whole"] else f"{path}:{number + 1}: "
                    expected.append((prefix, mark["reason"]))
    return expected


def main(check, root):
    root = os.path.abspath(root)
    expected = expected_refusals(root)
    if not expected:
        return f"{root} marks no refusal: it proves nothing"
    run = subprocess.run([check, root], capture_output=True, text=True)
    if run.returncode != 1:
        return f"the check ended with {run.returncode}, not 1 (refused):\n{run.stdout}{run.stderr}"
    reported = [line for line in run.stderr.splitlines() if line.startswith(root)]
    faults = []
    for prefix, reason in expected:
        if not any(line.startswith(prefix) and reason in line for line in reported):
            faults.append(f"not refused as marked: {prefix}{reason}")
    for line in reported:
        if not any(line.startswith(prefix) and reason in line for prefix, reason in expected):
            faults.append(f"refused, but not marked: {line}")
    if faults:
        return "\n".join(faults) + f"\nthe check said:\n{run.stderr}"
    print(run.stderr, end="")
    return 0


sys.exit(main(sys.argv[1], sys.argv[2]))
