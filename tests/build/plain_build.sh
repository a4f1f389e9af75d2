#!/usr/bin/env bash
# The plain build as the README gives it, `cmake -S . -B build && cmake
# --build build && cmake --install build`, with the generator named and any
# options added: configures the sources afresh in a temporary folder, builds
# everything (the DOS programs' build inside it too), fails on any warning of
# the compiler (the build does not stop for one: that is for the project's
# own checks) and installs into a temporary prefix, where kaldro must run and
# KEXEC.COM be beside it when the DOS programs were built.
#
#   plain_build.sh SOURCE-FOLDER GENERATOR [CMAKE-OPTION]...
set -euo pipefail
SOURCE=${1:?usage: plain_build.sh SOURCE-FOLDER GENERATOR [CMAKE-OPTION]...}
GENERATOR=${2:?usage: plain_build.sh SOURCE-FOLDER GENERATOR [CMAKE-OPTION]...}
shift 2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaldro-plain-build.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$WORK"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# As a user's shell has it: no generator, build type or flags from the caller.
unset CMAKE_GENERATOR CMAKE_BUILD_TYPE CXXFLAGS CPPFLAGS LDFLAGS MAKEFLAGS
cmake -S "$SOURCE" -B "$WORK/build" -G "$GENERATOR" "$@" >"$WORK/configure.log" 2>&1 ||
    { cat "$WORK/configure.log" >&2; fail "the configure failed"; }
cmake --build "$WORK/build" -j 4 >"$WORK/build.log" 2>&1 || { tail -40 "$WORK/build.log" >&2; fail "the build failed"; }
if grep -q -E ': warning:|\[-W[a-z0-9=-]*\]' "$WORK/build.log"; then
    grep -E -B4 -A4 ': warning:' "$WORK/build.log" | head -60 >&2
    fail "the build warns (above)"
fi
cmake --install "$WORK/build" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
"$WORK/prefix/bin/kaldro" --version >/dev/null || fail "the installed kaldro does not run"
if [ -f "$WORK/build/dos/KEXEC.COM" ]; then
    [ -f "$WORK/prefix/lib/kaldro/KEXEC.COM" ] || fail "KEXEC.COM was built but not installed"
fi
echo "passed: $GENERATOR ${*:-(no options)}: built without a warning, installed"
