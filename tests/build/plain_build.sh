#!/usr/bin/env bash
# The plain build, `cmake -S . -B build && cmake --build build`, with CMake's
# default generator (Make), which creates no folder for a command's output:
# configures the sources afresh and builds the targets that generate files.
#
#   plain_build.sh SOURCE-FOLDER
set -euo pipefail
SOURCE=${1:?usage: plain_build.sh SOURCE-FOLDER}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaldro-plain-build.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cmake -S "$SOURCE" -B "$WORK" -G "Unix Makefiles" >/dev/null
cmake --build "$WORK" --target dos_guard kaldro_screen -j 4 >"$WORK/log" 2>&1 || {
    tail -20 "$WORK/log" >&2
    exit 1
}
echo "passed: the font table and the DOS guard build with Make"
