#!/usr/bin/env bash
# The DOS archive as a DOS user gets it: unpacked, it holds KALDRO.COM, its
# read-me, which names every game's file, and the DEMO folder with a stand-in
# under each name of the Linux demo folder. Then, in DOSBox, KALDRO.COM is
# started from DEMO as its read-me says, driven by the test driver (KTEST.COM,
# from the dos build, beside it), for a few games; the screen each stand-in
# leaves, saved once the run has ended, must show the command tail the launcher
# gives that game, and the launcher must end with 0 once the stand-in has.
#
#   dos_zip_test.sh SOURCE-FOLDER BUILD-FOLDER DOS-BUILD-FOLDER
set -euo pipefail
SOURCE=$(realpath "${1:?usage: dos_zip_test.sh SOURCE-FOLDER BUILD-FOLDER DOS-BUILD-FOLDER}")
BUILD=$(realpath "${2:?}")
DOS_BUILD=$(realpath "${3:?}")
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
skip() {
    [ -z "${CI:-}" ] || fail "$*, and CI is meant to have it"
    echo "$*; skipping"
    exit 77
}
version=$(sed -n '1s/^kaldro (\([^)]*\)).*/\1/p' "$SOURCE/debian/changelog")
zip=$BUILD/kaldro-$version-dos.zip
[ -f "$zip" ] || fail "$zip is missing (the build makes it)"
[ -f "$DOS_BUILD/KTEST.COM" ] || skip "the dos build ($DOS_BUILD) has no KTEST.COM"
command -v dosbox >/dev/null 2>&1 || skip "dosbox is not installed (apt-get install dosbox)"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaldro-dos-zip.XXXXXX")
trap '[ -n "${KALDRO_KEEP_DOS_RUNS:-}" ] || rm -rf "$WORK"' EXIT

mkdir "$WORK/unpacked"
(cd "$WORK/unpacked" && cmake -E tar xf "$zip")
expected="KALDRO.COM KALDRO.TXT $(cd "$SOURCE/demo" && ls *.EXE *.COM | sed 's|^|DEMO/|' | tr '\n' ' ')"
found=$(cd "$WORK/unpacked" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$found" = "$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ')" ] ||
    fail "the archive holds: $found; expected: $expected"
for program in $(cd "$SOURCE/demo" && ls *.EXE *.COM); do
    grep -q "\b$program\b" "$WORK/unpacked/KALDRO.TXT" || fail "KALDRO.TXT does not name $program"
done

# One DOSBox run: in C:\DEMO, ..\KTEST starts ..\KALDRO.COM, as the read-me
# has it started, with the script's keys (BIOS key words in hexadecimal, S
# saves the screen).
run() {
    local name=$1 keys=$2 folder=$WORK/$1
    cp -r "$WORK/unpacked" "$folder"
    cp "$DOS_BUILD/KTEST.COM" "$folder/"
    printf '..\\KALDRO.COM\r\n%s\r\n' "$keys" >"$folder/DEMO/SCRIPT.TXT"
    cat >"$folder/dosbox.conf" <<CONF
[dosbox]
machine=vgaonly
memsize=16
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
@echo off
mount c "$folder"
c:
cd \\DEMO
..\\KTEST
exit
CONF
    (cd "$folder" && HOME=$folder SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 5 90 dosbox -conf dosbox.conf -noconsole -exit >dosbox.log 2>&1) ||
        fail "$name: DOSBox failed or hung (see $folder/dosbox.log with KALDRO_KEEP_DOS_RUNS=1)"
}
# The rows of a saved screen (80x25 cells of character and attribute) as text.
screen_text() {
    python3 -c 'import sys
cells = open(sys.argv[1], "rb").read()[:4000]
for row in range(25):
    print(bytes(cells[row * 160:(row + 1) * 160:2]).decode("cp437").rstrip())' "$1"
}

status=0
# The game | the keys (the last one for the stand-in) | the tail it must show.
# The stand-in's lines stay on the screen once it and the launcher have
# ended, where the test driver saves it last (FINAL.BIN).
while IFS='|' read -r game keys tail; do
    run "$game" "$keys"
    folder=$WORK/$game/DEMO
    line="$game stand-in: started with the command tail [$tail]"
    screen=$([ ! -f "$folder/FINAL.BIN" ] || screen_text "$folder/FINAL.BIN")
    if [ -z "$screen" ]; then
        echo "FAILED: $game: no screen saved; DOSBox's log:" >&2
        cat "$WORK/$game/dosbox.log" >&2
        status=1
    elif ! grep -q -x -F "$line" <<<"$screen"; then
        echo "FAILED: $game: the screen does not read \"$line\":" >&2
        echo "$screen" >&2
        status=1
    elif ! grep -q '^exit=0000' "$folder/RESULT.TXT"; then
        echo "FAILED: $game: KALDRO.COM did not end with 0: $(tr '\r\n' '  ' <"$folder/RESULT.TXT")" >&2
        status=1
    else
        echo "passed: $game got [$tail]"
    fi
done <<'CASES'
PRINCE.EXE|1C0D 3920 1C0D|ZULBRAN
KEEN5.EXE|5000 5000 1C0D 5000 1C0D 0837 1C0D 1C0D| /TEDLEVEL 7
DOOM.EXE|5000 5000 5000 5000 5000 5000 1C0D 1C0D 5000 5000 1C0D 0A39 1C0D 3920 1C0D| -DEVPARM -WARP 3 9
CASES
exit "$status"
