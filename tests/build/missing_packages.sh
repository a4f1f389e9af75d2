#!/usr/bin/env bash
# What CMake says when a package the build needs is missing: the configure
# fails and names the Debian package to install. Each case configures the
# sources afresh with one thing taken away: python3 (off the PATH, every
# other program left on it) or ncursesw (its find turned off). The 16-bit
# compiler must be there, as the DOS programs' build is what needs python3.
#
#   missing_packages.sh SOURCE-FOLDER
set -euo pipefail
SOURCE=${1:?usage: missing_packages.sh SOURCE-FOLDER}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaldro-missing.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
unset CMAKE_GENERATOR
# A PATH of every program of this one's folders but python3.
mkdir "$WORK/bin"
IFS=: read -r -a folders <<<"$PATH"
for folder in "${folders[@]}"; do
    for program in "$folder"/*; do
        name=${program##*/}
        case $name in python3*) continue ;; esac
        [ -x "$program" ] && [ ! -e "$WORK/bin/$name" ] && ln -s "$program" "$WORK/bin/$name"
    done
done
status=0
# The package taken away | what the message must say.
while IFS='|' read -r name expected; do
    build=$WORK/$name
    case $name in
    # CMake looks in the system's folders besides the PATH: not for programs here.
    python3) PATH=$WORK/bin cmake -S "$SOURCE" -B "$build" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF \
        -DCMAKE_CXX_COMPILER="$(command -v g++)" >"$build.log" 2>&1 && result=0 || result=$? ;;
    ncurses) cmake -S "$SOURCE" -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_Curses=ON >"$build.log" 2>&1 &&
        result=0 || result=$? ;;
    esac
    # CMake breaks a message's lines; they are read joined.
    if [ "$result" -eq 0 ]; then
        echo "FAILED: $name missing, the configure passed" >&2
        status=1
    elif ! tr -s ' \n' ' ' <"$build.log" | grep -q -F "$expected"; then
        cat "$build.log" >&2
        echo "FAILED: $name missing, the configure does not say \"$expected\"" >&2
        status=1
    else
        echo "passed: $name missing: \"$expected\""
    fi
done <<'CASES'
python3|apt-get install python3
ncurses|apt-get install libncurses-dev
CASES
exit "$status"
