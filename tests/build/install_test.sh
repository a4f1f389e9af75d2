#!/usr/bin/env bash
# `cmake --install` of a build into a temporary prefix: every file where it
# belongs, KALDRO.TXT with DOS line ends, the demo folder read-only, the
# version the changelog gives, --help's last lines, the DOS archive built;
# and the installed kaldro starting a DOS game in a real DOSBox through the
# KEXEC.COM it installed, with its exact tail (the terminal test's
# dosbox_exact_tail case).
#
#   install_test.sh SOURCE-FOLDER BUILD-FOLDER DOS-BUILD-FOLDER
set -euo pipefail
SOURCE=${1:?usage: install_test.sh SOURCE-FOLDER BUILD-FOLDER DOS-BUILD-FOLDER}
BUILD=${2:?}
DOS_BUILD=${3:?}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
if [ ! -f "$DOS_BUILD/KEXEC.COM" ] || [ ! -f "$DOS_BUILD/KALDRO.COM" ]; then
    [ -z "${CI:-}" ] || fail "the dos build ($DOS_BUILD) is missing, and CI is meant to have it"
    echo "the dos build ($DOS_BUILD) is missing; skipping"
    exit 77
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaldro-install.XXXXXX")
trap 'chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/log" 2>&1 || { cat "$WORK/log" >&2; fail "cmake --install failed"; }

for file in bin/kaldro lib/kaldro/KEXEC.COM share/man/man1/kaldro.1 share/doc/kaldro/README.md \
    share/doc/kaldro/changelog share/doc/kaldro/copyright share/kaldro/dos/KALDRO.COM share/kaldro/dos/KALDRO.TXT \
    share/kaldro/demo/PRINCE.EXE share/kaldro/demo/DR.COM; do
    [ -f "$PREFIX/$file" ] || fail "$file is not installed"
done
[ -x "$PREFIX/bin/kaldro" ] && [ -x "$PREFIX/share/kaldro/demo/PRINCE.EXE" ] || fail "a program is not executable"
cmp -s "$PREFIX/lib/kaldro/KEXEC.COM" "$DOS_BUILD/KEXEC.COM" || fail "lib/kaldro/KEXEC.COM is not the dos build's"
cmp -s "$PREFIX/share/doc/kaldro/copyright" "$SOURCE/LICENSE" || fail "the copyright is not LICENSE"
if [ -n "$(find "$PREFIX/share/kaldro/demo" -type f -perm /222)" ]; then
    fail "the demo folder holds writable files: $(find "$PREFIX/share/kaldro/demo" -type f -perm /222)"
fi
# Every line of KALDRO.TXT ends in CR LF, and only there is a CR.
txt=$PREFIX/share/kaldro/dos/KALDRO.TXT
[ "$(tr -cd '\r' <"$txt" | wc -c)" -eq "$(tr -cd '\n' <"$txt" | wc -c)" ] &&
    [ -z "$(grep -n -v $'\r$' "$txt")" ] || fail "KALDRO.TXT has lines that do not end in CR LF"

version=$(sed -n '1s/^kaldro (\([^)]*\)).*/\1/p' "$SOURCE/debian/changelog")
[ "$("$PREFIX/bin/kaldro" --version)" = "kaldro $version" ] ||
    fail "kaldro --version says '$("$PREFIX/bin/kaldro" --version)', the changelog $version"

# --help ends with where to read more and the installed demo folder.
help=$("$PREFIX/bin/kaldro" --help)
grep -q 'man kaldro' <<<"$help" || fail "kaldro --help does not name man kaldro"
[ "$(tail -1 <<<"$help")" = "  kaldro $PREFIX/share/kaldro/demo" ] ||
    fail "kaldro --help does not end with the installed demo folder: $(tail -1 <<<"$help")"

# The DOS archive (the dos_zip target, part of the build) is tried in DOSBox by Dos.Zip.
[ -f "$BUILD/kaldro-$version-dos.zip" ] || fail "the build made no kaldro-$version-dos.zip"

KALDRO_DOS_BUILD=$DOS_BUILD bash "$SOURCE/tests/terminal/terminal_test.sh" dosbox_exact_tail "$PREFIX/bin/kaldro"
