#!/usr/bin/env bash
# The man page renders with no warning from man or groff.
#
#   man_page.sh MAN-PAGE
set -euo pipefail
PAGE=${1:?usage: man_page.sh MAN-PAGE}
if ! command -v man >/dev/null 2>&1; then
    [ -z "${CI:-}" ] || { echo "man is missing, and CI is meant to have it" >&2; exit 1; }
    echo "man is missing; skipping"
    exit 77
fi
rendered=$(mktemp "${TMPDIR:-/tmp}/kaldro-man.XXXXXX")
trap 'rm -f "$rendered"' EXIT
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$PAGE" 2>&1 >"$rendered")
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    echo "FAILED: man --warnings reports the above for $PAGE" >&2
    exit 1
fi
grep -q '^SYNOPSIS' "$rendered" || { echo "FAILED: $PAGE renders without a SYNOPSIS" >&2; exit 1; }
echo "passed: $PAGE renders without warnings"
