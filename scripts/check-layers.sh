#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when an `#include "..."` of a source under src/ reaches a folder that the layer
# table of docs/architecture.md ("Dependencies point down") does not let the source's own
# folder include, and names the file, the line and the row it breaks. The table is the one
# statement of the rule: this script only reads it, so the document and the check cannot
# drift apart. The static libraries catch a widget header in the core; this catches what
# they cannot, such as the WAV reader reaching up into the player or files into volumes.
# Usage: check-layers.sh [SOURCE_ROOT [DOCUMENT]]   (src/ and docs/architecture.md by default;
# tests/layers runs it on fixture trees).
# Exit status: 0 every include keeps to the table, 1 some include breaks it, 2 the table or
# the source root cannot be read.
# Fix with: an include the row allows, or, where the layers themselves should change, the
# row in docs/architecture.md (a folder below never includes one above it).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$here/src}
document=${2:-$here/docs/architecture.md}
exec python3 - "$root" "$document" <<'PYTHON'
import os
import re
import sys

TITLE = "Dependencies point down"
SECTION = "## " + TITLE
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cpp")


class TableError(Exception):
    pass


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def is_file_row(name):
    return name.endswith(SOURCE_SUFFIXES)


def covers(name, folder):
    """A name in a row stands for its folder and every folder under it."""
    return folder == name or folder.startswith(name + "/")


def section_lines(document):
    with open(document, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if SECTION not in lines:
        raise TableError(f'{document}: no "{SECTION}" section')
    start = lines.index(SECTION) + 1
    for number in range(start, len(lines)):
        if lines[number].startswith("## "):
            break
        yield number + 1, lines[number]


def read_table(document):
    """The rows of the section's table: folder (or file) -> the names it may include."""
    rows = {}
    columns = None
    for number, line in section_lines(document):
        if not line.startswith("|"):
            if columns is not None:
                break
            continue
        row = cells(line)
        if columns is None:
            if "Folder" in row and "May include" in row:
                columns = (row.index("Folder"), row.index("May include"))
            continue
        if all(re.fullmatch(r":?-+:?", cell) for cell in row):
            continue
        where = f"{document}:{number}"
        if len(row) <= max(columns):
            raise TableError(f"{where}: the row has too few cells")
        folder = re.fullmatch(r"`([^`]+)`", row[columns[0]])
        if folder is None:
            raise TableError(f"{where}: the folder is not one name in backquotes")
        allowed = re.findall(r"`([^`]+)`", row[columns[1]])
        if not allowed and row[columns[1]] != "nothing":
            raise TableError(f'{where}: "May include" names no folder and is not "nothing"')
        if folder.group(1) in rows:
            raise TableError(f"{where}: {folder.group(1)} has a second row")
        rows[folder.group(1)] = allowed
    if not rows:
        raise TableError(f'{document}: no "| Folder | ... | May include |" table in "{TITLE}"')
    check_table(document, rows)
    return rows


def check_table(document, rows):
    """Every name is a folder of the table, and no folder reaches back up to itself."""
    folders = [name for name in rows if not is_file_row(name)]
    for row, allowed in rows.items():
        for name in allowed:
            if not any(covers(name, folder) for folder in folders):
                raise TableError(f"{document}: the row of {row} names {name}, which has no row")
    below = {
        folder: [other for other in folders if other != folder and any(covers(name, other) for name in rows[folder])]
        for folder in folders
    }
    done, path = set(), []

    def visit(folder):
        if folder in path:
            cycle = path[path.index(folder):] + [folder]
            raise TableError(f"{document}: the rows go round in a circle: {' -> '.join(cycle)}")
        if folder in done:
            return
        path.append(folder)
        for other in below[folder]:
            visit(other)
        path.pop()
        done.add(folder)

    for folder in folders:
        visit(folder)


def sources(root):
    for folder, subfolders, files in os.walk(root):
        subfolders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                yield path, os.path.relpath(path, root).replace(os.sep, "/")


def included_folder(root, path, included):
    """The folder, relative to the root, that an include names; None for a header from
    outside the tree (one the build generates), ".." for a path leading out of it."""
    beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
    if os.path.isfile(beside):
        target = os.path.relpath(beside, root).replace(os.sep, "/")
    else:
        target = os.path.normpath(included).replace(os.sep, "/")
        if "/" not in target:
            return None
    if target == ".." or target.startswith("../"):
        return ".."
    return os.path.dirname(target)


def offences(root, rows, document):
    where_ruled = f'{document}, "{TITLE}"'
    for path, relative in sources(root):
        folder = os.path.dirname(relative)
        row = relative if relative in rows else folder
        if row not in rows:
            yield f"{path}: {folder or 'the source root'} has no row in the layer table ({where_ruled})"
            continue
        allowed = rows[row]
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if match is None:
                    continue
                target = included_folder(root, path, match.group(1))
                if target is None or target == folder or any(covers(name, target) for name in allowed):
                    continue
                if target == "..":
                    yield f'{path}:{number}: #include "{match.group(1)}" reaches outside the source root'
                    continue
                yield (
                    f'{path}:{number}: #include "{match.group(1)}": {row} may not include {target} '
                    f"(its row allows {', '.join(allowed) or 'nothing'}; {where_ruled})"
                )


def main(root, document):
    try:
        rows = read_table(document)
    except (OSError, TableError) as error:
        print(f"layers: {error}", file=sys.stderr)
        return 2
    if not os.path.isdir(root) or not any(sources(root)):
        print(f"layers: no .h or .cpp files under {root}", file=sys.stderr)
        return 2
    found = list(offences(root, rows, document))
    if found:
        print("includes that break the layers:", file=sys.stderr)
        print("\n".join(found), file=sys.stderr)
        return 1
    print(f"layers: every include under {root} keeps to the table of {document}")
    return 0


sys.exit(main(sys.argv[1], sys.argv[2]))
PYTHON
