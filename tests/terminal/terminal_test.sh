#!/usr/bin/env bash
# kaldro in a real terminal: each case starts the program in a tmux pane of
# its own, types keys into it and reads the screen back with capture-pane.
#
#   terminal_test.sh CASE PATH-TO-KALDRO
#
# Every case has its own tmux server (socket kaldro-test-<pid>-<case>), so
# cases run in parallel and never touch the user's tmux. The games folder is
# a temporary one holding stand-in games: shell scripts that write their
# arguments, one a line, and their count into $WORK/ran/<NAME> and end at
# once. Exit status: 0 passed, 1 failed, 77 skipped (no tmux).
set -uo pipefail

CASE=${1:?usage: terminal_test.sh CASE PATH-TO-KALDRO}
KALDRO=${2:?usage: terminal_test.sh CASE PATH-TO-KALDRO}

if ! command -v tmux >/dev/null 2>&1; then
    if [ -n "${CI:-}" ]; then
        echo "tmux not installed, and CI is meant to install it" >&2
        exit 1
    fi
    echo "tmux not installed; skipping terminal tests"
    exit 77
fi

KALDRO=$(realpath "$KALDRO") || exit 1
KALDRO_BINARY=$KALDRO  # the program itself, also when KALDRO becomes a wrapper
unset TMUX TMUX_PANE
export LC_ALL=C.UTF-8  # tmux and kaldro both read and write UTF-8

# How long a wait for the screen may take: a wait ends as soon as the screen
# is there, so this is only what a loaded machine may need at worst.
TIMEOUT_S=${KALDRO_TEST_TIMEOUT:-20}
SOCKET="kaldro-test-$$-$CASE"
PANE=kaldro
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaldro-terminal.XXXXXX") || exit 1
GAMES=$WORK/games
RAN=$WORK/ran
EXIT_FILE=$WORK/exit
mkdir -p "$GAMES" "$RAN"

# With KALDRO_VALGRIND=1, kaldro runs under valgrind's memcheck: the case then
# also fails on any error or leak it reports (the exit code says so, and each
# process's log, the launcher's and the children's before they start a game,
# must stay empty). valgrind.supp holds what it reports of ncurses' caches.
if [ -n "${KALDRO_VALGRIND:-}" ]; then
    if ! command -v valgrind >/dev/null 2>&1; then
        [ -z "${CI:-}" ] || { echo "valgrind not installed, and CI is meant to install it" >&2; exit 1; }
        echo "valgrind not installed; skipping"
        exit 77
    fi
    TIMEOUT_S=${KALDRO_TEST_TIMEOUT:-60}
    cat >"$WORK/kaldro-in-valgrind" <<EOF
#!/bin/sh
exec valgrind --quiet --error-exitcode=97 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
    --suppressions="$(dirname "$(realpath "$0")")/valgrind.supp" --log-file="$WORK/valgrind.%p" "$KALDRO" "\$@"
EOF
    chmod +x "$WORK/kaldro-in-valgrind"
    KALDRO=$WORK/kaldro-in-valgrind
fi

# expect_valgrind_quiet: every valgrind log of the case is empty.
expect_valgrind_quiet() {
    local log
    for log in "$WORK"/valgrind.*; do
        [ -e "$log" ] || fail "valgrind wrote no log"
        [ ! -s "$log" ] || { cat "$log" >&2; fail "valgrind reported errors (above)"; }
    done
}

cleanup() {
    tmux -L "$SOCKET" -f /dev/null kill-server >/dev/null 2>&1
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"  # the server leaves its socket behind
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The helpers and the cases, by area.
TEST_DIR=$(dirname "$(realpath "$0")")
for part in helpers cases_menus cases_games cases_signals cases_input cases_menufile cases_scroll; do
    # shellcheck source=/dev/null
    source "$TEST_DIR/$part.sh"
done

if ! declare -F "case_$CASE" >/dev/null; then
    echo "no such case: $CASE" >&2
    exit 2
fi
"case_$CASE"
[ -z "${KALDRO_VALGRIND:-}" ] || expect_valgrind_quiet
echo "passed: $CASE"
