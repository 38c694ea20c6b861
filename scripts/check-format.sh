#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file of the repository is not formatted as .clang-format says, or does
# not name its licence.
# Fix with: clang-format -i <file>...
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench fuzz tools -name '*.cpp' -o -name '*.h')
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
clang-format --dry-run --Werror "${existing[@]}"
# Each file states its licence in its first line, the way tools such as reuse read it.
unlicensed=$(grep -L -m1 '^// SPDX-License-Identifier: GPL-3.0-or-later$' "${existing[@]}" || true)
if [ -n "$unlicensed" ]; then
  echo "no SPDX-License-Identifier line in:" >&2
  echo "$unlicensed" >&2
  exit 1
fi
echo "format: ${#existing[@]} files formatted as .clang-format says"
