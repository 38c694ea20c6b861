#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiler launcher: relative-paths-launch.sh SOURCE_FOLDER COMMAND ARGUMENT...
# Runs COMMAND (ccache and the compiler) with every argument that names a path inside the
# source folder made relative to the folder the compile runs in. ccache makes most such
# paths relative itself, but not those handed to Clang's own front end behind -Xclang,
# where CMake names a precompiled header; with the clone's folder in them, no compile that
# uses one could be reused by a clone in another folder.
set -euo pipefail
base=$1
shift
case "$PWD/" in
  "$base"/*) ;;
  *) exec "$@" ;;
esac
# From the compile's folder up to the source folder.
up=""
below=${PWD#"$base"}
while [ -n "$below" ]; do
  up="../$up"
  below=${below%/*}
done
arguments=()
for argument in "$@"; do
  case "$argument" in
    "$PWD"/*) argument=${argument#"$PWD"/} ;;
    "$base"/*) argument=$up${argument#"$base"/} ;;
  esac
  arguments+=("$argument")
done
exec "${arguments[@]}"
