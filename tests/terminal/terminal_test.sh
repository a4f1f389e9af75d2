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

TIMEOUT_S=${KALDRO_TEST_TIMEOUT:-5}  # how long a wait for the screen may take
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

# --- the terminal ----------------------------------------------------------

t() {
    tmux -L "$SOCKET" -f /dev/null "$@"
}

# start_pane COLUMNS ROWS COMMAND...: a detached session whose one pane has
# that size from the start and runs COMMAND with TERM=xterm-256color. The pane
# stays after its command ends, so its last screen can still be read.
start_pane() {
    local columns=$1 rows=$2
    shift 2
    t set-option -g remain-on-exit on \; \
        set-option -g default-terminal xterm-256color \; \
        new-session -d -s "$PANE" -x "$columns" -y "$rows" "$@" ||
        fail "tmux could not start a session"
}

# start_kaldro [COLUMNS ROWS [NAME=VALUE...]]: kaldro started in the games
# folder (80x25 unless told), with the environment additions given; its exit
# code is written to $EXIT_FILE as "EXIT=<code>".
start_kaldro() {
    local columns=${1:-80} rows=${2:-25}
    (($# >= 2)) && shift 2
    start_pane "$columns" "$rows" env TERM=xterm-256color "$@" \
        sh -c 'cd "$1" && "$2"; echo "EXIT=$?" > "$3"' sh "$GAMES" "$KALDRO" "$EXIT_FILE"
}

# start_shell: an 80x25 pane running sh with the prompt "$ ", for the cases
# that look at the shell before and after kaldro.
start_shell() {
    start_pane 80 25 env TERM=xterm-256color PS1='$ ' sh
    wait_for_line '^\$ ?$'  # capture-pane drops the space at the end
}

# keys KEY...: tmux key names (Enter, Escape, Down, 7...).
keys() {
    t send-keys -t "$PANE" "$@" || fail "tmux could not send keys $*"
}

# run_in_shell COMMAND: types a command line into the pane's shell.
run_in_shell() {
    t send-keys -t "$PANE" -l "$1" && t send-keys -t "$PANE" Enter || fail "tmux could not type $1"
}

# screen [-e]: the pane's text, one line a row; with -e also its colours.
screen() {
    t capture-pane -p "$@" -t "$PANE" 2>/dev/null
}

resize() {
    t resize-window -t "$PANE" -x "$1" -y "$2" || fail "tmux could not resize to $1x$2"
}

# --- waiting and checking ----------------------------------------------------

fail() {
    echo "FAILED ($CASE): $*" >&2
    echo "--- the screen:" >&2
    screen >&2
    echo "---" >&2
    if [ -n "${KALDRO_VALGRIND:-}" ]; then
        echo "--- valgrind:" >&2
        cat "$WORK"/valgrind.* >&2 2>/dev/null
    fi
    exit 1
}

# poll CONDITION...: runs the condition every 50 ms until it holds or the
# time is up; false when it never held.
poll() {
    local tries=$((TIMEOUT_S * 20))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.05
    done
    "$@"
}

# Each check reads the whole screen first: grep -q stopping early must not
# cut off capture-pane.
screen_has() { grep -qF -- "$1" <<<"$(screen)"; }
screen_lacks() { ! screen_has "$1"; }
screen_has_line() { grep -qE -- "$1" <<<"$(screen)"; }

wait_for() { poll screen_has "$1" || fail "never showed: $1"; }
wait_until_gone() { poll screen_lacks "$1" || fail "still shows: $1"; }
wait_for_line() { poll screen_has_line "$1" || fail "never showed a line matching: $1"; }
expect_screen_lacks() { screen_lacks "$1" || fail "shows what it must not: $1"; }

# wait_for_current CAPTION: the menu's current button is the one with this
# caption; the highlight markers stand in place of its outer spaces.
wait_for_current() {
    wait_for_line "►[[:space:]]*$1[[:space:]]*◄"
}

# wait_for_main_menu [CAPTION]: the main menu, on its first button unless told.
wait_for_main_menu() {
    wait_for " Главно меню "
    wait_for "Изход от KALDRO"
    wait_for_current "${1:-Prince Of Persia 1}"
}

# shown_with SGR PATTERN: somewhere the rendition SGR (1 bold, 7 reverse...)
# is set and, with only colours changed after it, PATTERN follows (an
# extended regular expression over the screen with its escape sequences).
shown_with() {
    local esc=$'\e'
    grep -qE -- "$esc\\[(0;)?$1m([^$esc]|$esc\\[[34][0-9]m)*$2" <<<"$(screen -e)"
}

current_button() { grep -E '►.*◄' <<<"$(screen)"; }
current_button_is_not() { [ "$(current_button)" != "$1" ]; }

# press_down_to CAPTION N: N times Down, waiting for each move to be drawn,
# ending on CAPTION.
press_down_to() {
    local caption=$1 count=$2 before
    while ((count-- > 1)); do
        before=$(current_button)
        keys Down
        poll current_button_is_not "$before" || fail "Down did not move the highlight"
    done
    keys Down
    wait_for_current "$caption"
}

# expect_exit CODE: kaldro has ended with that exit code.
expect_exit() {
    poll test -s "$EXIT_FILE" || fail "kaldro did not end"
    [ "$(cat "$EXIT_FILE")" = "EXIT=$1" ] || fail "kaldro ended with $(cat "$EXIT_FILE"), not EXIT=$1"
}

# expect_ran PROGRAM ARG...: PROGRAM, and nothing else, was started, with
# exactly these arguments.
expect_ran() {
    local program=$1
    shift
    local expected actual others
    expected=$(printf '%s\n' "$@" "$#")
    poll test -s "$RAN/$program" || fail "$program was not started"
    actual=$(cat "$RAN/$program")
    [ "$actual" = "$expected" ] ||
        fail "$program got the arguments (one a line, then their count):
$actual
instead of:
$expected"
    others=$(ls "$RAN" | grep -vxF "$program")
    [ -z "$others" ] || fail "also started: $others"
}

expect_nothing_ran() {
    local ran
    ran=$(ls "$RAN")
    [ -z "$ran" ] || fail "started $ran"
}

# --- the games folder --------------------------------------------------------

GAME_FILES=(PRINCE.EXE WC.EXE SO.EXE WC2.EXE KEEN4.EXE KEEN5.EXE KEEN6.EXE
    WOLF6E.EXE WOLF.EXE DR.COM DR.EXE DOOM.EXE DOOM2.EXE)

make_games() {
    local name
    for name in "${GAME_FILES[@]}"; do
        cat >"$GAMES/$name" <<EOF
#!/bin/sh
# Stand-in for $name: records how it was started and ends at once. The
# record appears whole (mv), so a reader never sees half of it.
{ for arg in "\$@"; do printf '%s\n' "\$arg"; done; echo "\$#"; } > "$RAN/.$name"
mv "$RAN/.$name" "$RAN/$name"
exit 0
EOF
        chmod +x "$GAMES/$name"
    done
}

# --- the cases ---------------------------------------------------------------

case_main_menu() {
    make_games
    start_kaldro
    wait_for_main_menu
    local text
    text=$(screen)
    local line
    for line in "KALDRO by The Zorvathel" " Главно меню " \
        "Prince Of Persia 1" "Wing Commander 1-2" "Commander Keen 4-6" "Wolfenstein 3D" \
        "Spear Of Destiny" "Down Rider" "Doom 1-2" "Quit" \
        "Активира специалните клавиши" "Не намаляват щитовете" "Изход от KALDRO"; do
        grep -qF -- "$line" <<<"$text" || fail "does not show: $line"
    done
    local levels
    levels=$(grep -cF "Зарежда ниво по избор" <<<"$text")
    [ "$levels" -eq 5 ] || fail "\"Зарежда ниво по избор\" shows $levels times, not for each of the five level games"
    # The title on the title window's one row, framed, centred on the screen.
    grep -qE '^ {10}│ {19}KALDRO by The Zorvathel {17}│$' <<<"$text" || fail "the title line is not framed and centred"

    # Colours: 16-colour SGR codes, as tmux writes them back.
    local esc=$'\e' coloured
    coloured=$(screen -e)
    local hint
    for hint in "Активира специалните клавиши" "Не намаляват щитовете" "Зарежда ниво по избор" "Изход от KALDRO"; do
        grep -qF -- "$esc[93m$hint" <<<"$coloured" || fail "the hint \"$hint\" is not yellow"
    done
    grep -qF -- "$esc[93mKALDRO by The Zorvathel" <<<"$coloured" || fail "the title is not yellow"
    grep -qF -- "$esc[34m$esc[107m►    Prince Of Persia 1    ◄" <<<"$coloured" ||
        fail "the current button is not blue on white"
    grep -qF -- "$esc[30m$esc[47m     Wing Commander 1-2     " <<<"$coloured" ||
        fail "the other buttons are not black on light grey"
    grep -qF -- "$esc[97m$esc[104m╔" <<<"$coloured" || fail "the main menu's frame is not white on light blue"

    keys Escape
    expect_exit 0
}

# Another kind of terminal (TERM, and NO_COLOR when given): the Bulgarian
# texts and the frames read right through the MIK character set of the CGA
# or monochrome adapter chosen for it. With 8 colours the bright foregrounds
# come as bold (the CGA scheme's white frame on light grey, the yellow title);
# without colours the monochrome attributes: intensity as bold, reverse video.
terminal_type_case() {
    local term=$1 no_color=${2:-}
    make_games
    start_kaldro 80 25 TERM="$term" ${no_color:+NO_COLOR=1}
    wait_for_main_menu
    local text esc=$'\e'
    text=$(screen)
    grep -qE '^ {10}│ {19}KALDRO by The Zorvathel {17}│$' <<<"$text" || fail "the title line is not framed"
    grep -qE '^ {5}╔═+ Главно меню ═+╗$' <<<"$text" || fail "the main menu's frame is not drawn"
    local line
    for line in "Активира специалните клавиши" "Не намаляват щитовете" "Зарежда ниво по избор"; do
        grep -qF -- "$line" <<<"$text" || fail "does not show: $line"
    done
    if [ -n "$no_color" ]; then
        grep -qE "$esc\\[[34][0-7]m" <<<"$(screen -e)" && fail "colours are drawn despite NO_COLOR"
        shown_with 1 "╔═" || fail "the bright frame is not bold"
        shown_with 1 "KALDRO by The Zorvathel" || fail "the bright title is not bold"
        shown_with 7 "▄" || fail "the button shadow is not in reverse video"
    else
        shown_with 1 "$esc\\[47m╔═" || fail "the white frame on light grey is not bold"
        shown_with 1 "$esc\\[33mKALDRO by The Zorvathel" || fail "the yellow title is not bold"
    fi
    press_down_to "Wing Commander 1-2" 1
    keys Enter
    wait_for " WING COMMANDER "
    keys Escape
    wait_for_main_menu "Wing Commander 1-2"
    keys Escape
    expect_exit 0
}

case_term_xterm() { terminal_type_case xterm; }
case_term_linux() { terminal_type_case linux; }
case_term_screen() { terminal_type_case screen; }
case_no_color() { terminal_type_case xterm-256color no-color; }

# Prince Of Persia: the key list, any key, then the cheat word alone.
case_prince_cheat_word() {
    make_games
    start_kaldro
    wait_for_main_menu
    keys Enter
    wait_for " PRINCE OF PERSIA "
    wait_for "Специални клавиши"
    wait_for "Shift+T  -  Допълнителен живот"
    wait_for "+  -  Увеличава времето"
    expect_nothing_ran
    keys x
    expect_ran PRINCE.EXE ZULBRAN
    expect_exit 0
}

# Wing Commander: a submenu choice runs its variant.
case_wing_commander_submenu() {
    make_games
    start_kaldro
    wait_for_main_menu
    press_down_to "Wing Commander 1-2" 1
    keys Enter
    wait_for " WING COMMANDER "
    wait_for_current "Wing Commander 1"
    press_down_to "Wing Commander 2" 2
    keys Enter
    expect_ran WC2.EXE Pelmor -k
    expect_exit 0
}

# Commander Keen 5: the level dialog takes the digit and gives the level.
case_keen_level_dialog() {
    make_games
    start_kaldro
    wait_for_main_menu
    press_down_to "Commander Keen 4-6" 2
    keys Enter
    wait_for " COMMANDER KEEN 4-6 "
    wait_for_current "Commander Keen 4"
    press_down_to "Commander Keen 5" 1
    keys Enter
    wait_for " COMMANDER KEEN 5 "
    wait_for "Въведете номера на нивото(1..13):"
    wait_for "[    ]"
    keys 7
    wait_for "[ 7  ]"
    keys Enter
    expect_ran KEEN5.EXE /TEDLEVEL 7
    expect_exit 0
}

# Doom 1: episode, level, then the screenshot note before the game starts.
case_doom_note() {
    make_games
    start_kaldro
    wait_for_main_menu
    press_down_to "Doom 1-2" 6
    keys Enter
    wait_for " DOOM 1-2 "
    wait_for_current "Doom 1"
    keys Enter
    wait_for " DOOM 1 "
    wait_for_current "Knee - Deep in the Dead"
    press_down_to "Inferno" 2
    keys Enter
    wait_for " DOOM 1 Епизод 3 "
    wait_for "Въведете номера на нивото(1..9):"
    keys 9
    wait_for "[ 9  ]"
    keys Enter
    wait_for " DOOM "
    wait_for "Когато играта започне по всяко време може да"
    wait_for "натиснете F1 и екранът ще бъде записан в PCX файл"
    sleep 0.2  # the game must wait for a key: give a wrong launcher the time to start it
    expect_nothing_ran
    keys Space
    expect_ran DOOM.EXE -DEVPARM -WARP 3 9
    expect_exit 0
}

# A missing executable: the message box, and back to the same submenu button.
case_missing_executable() {
    make_games
    rm "$GAMES/WC2.EXE"
    start_kaldro
    wait_for_main_menu
    press_down_to "Wing Commander 1-2" 1
    keys Enter
    wait_for " WING COMMANDER "
    press_down_to "Wing Commander 2" 2
    keys Enter
    wait_for " Информация "
    wait_for "Не мога да намеря WC2.EXE"
    expect_screen_lacks " WING COMMANDER "
    keys Enter
    wait_until_gone " Информация "
    wait_for " WING COMMANDER "
    wait_for_current "Wing Commander 2"
    expect_screen_lacks "Не мога да намеря"
    keys Escape
    wait_for_main_menu "Wing Commander 1-2"
    keys Escape
    expect_exit 0
    expect_nothing_ran
}

# Quit (by its button, or by Esc): the normal screen comes back as it was,
# with the farewell line below, and the shell goes on.
quit_case() {
    local how=$1
    make_games
    start_shell
    run_in_shell "printf 'before-%s\n' kaldro-marker"
    wait_for_line '^before-kaldro-marker$'
    # A short command line, so that it stays on one row.
    run_in_shell "cd $(printf %q "$GAMES") && k=$(printf %q "$KALDRO")"
    run_in_shell '"$k"; echo "EXIT=$?"'
    wait_for_main_menu
    expect_screen_lacks "before-kaldro-marker"
    if [ "$how" = button ]; then
        press_down_to "Quit" 7
        keys Enter
    else
        keys Escape
    fi
    wait_for_line '^EXIT=0$'
    local text
    text=$(screen)
    grep -qF " Главно меню " <<<"$text" && fail "the menu is still on the screen"
    local marker farewell
    marker=$(grep -nxF "before-kaldro-marker" <<<"$text" | cut -d: -f1)
    farewell=$(grep -nxE ' {19}Thank you for using KALDRO by The Zorvathel' <<<"$text" | cut -d: -f1)
    [ -n "$marker" ] || fail "the text from before kaldro is gone"
    [ -n "$farewell" ] || fail "no farewell line starting in column 20"
    ((marker < farewell)) || fail "the farewell line is not below the text from before kaldro"
    # One line end before the farewell, from the row kaldro started on (the
    # one after the command line), and one after it, where the shell goes on.
    local rows
    mapfile -t rows <<<"$text"
    [ -z "${rows[farewell - 2]}" ] && [[ ${rows[farewell - 3]} == *'echo "EXIT=$?"' ]] ||
        fail "the farewell line is not two rows below the command that started kaldro"
    [ "${rows[farewell]}" = "EXIT=0" ] || fail "the shell's next output does not follow the farewell line directly"
    grep -qF $'\e[93mThank you for using KALDRO by The Zorvathel' <<<"$(screen -e)" ||
        fail "the farewell line is not yellow"
    run_in_shell 'echo "shell-$((6 * 7))"'
    wait_for_line '^shell-42$'
}

case_quit_button() { quit_case button; }
case_quit_escape() { quit_case escape; }

# A terminal without an alternate screen (TERM=linux): the screen is cleared
# when the launcher ends and when a game starts, so only what follows stays.
case_no_alternate_screen() {
    make_games
    cat >"$GAMES/PRINCE.EXE" <<'EOF'
#!/bin/sh
echo "prince-stand-in-ran $*"
EOF
    start_shell
    run_in_shell "cd $(printf %q "$GAMES") && k=$(printf %q "$KALDRO")"
    run_in_shell 'TERM=linux "$k"; echo "EXIT=$?"'
    wait_for_main_menu
    keys Escape
    wait_for_line '^EXIT=0$'
    wait_for "Thank you for using KALDRO by The Zorvathel"
    expect_screen_lacks "Главно меню"
    expect_screen_lacks "KALDRO by The Zorvathel "
    expect_screen_lacks "Изход от KALDRO"

    run_in_shell 'clear; TERM=linux "$k"; echo "EXIT=$?"'
    wait_for_main_menu
    keys Enter
    wait_for "Специални клавиши"
    keys x
    wait_for_line '^EXIT=0$'
    wait_for "prince-stand-in-ran ZULBRAN"
    expect_screen_lacks "Специални клавиши"
    expect_screen_lacks "PRINCE OF PERSIA"
}

# Too small from the start: the notice, then the menu once the pane is big
# enough, and keys work.
case_too_small_at_start() {
    make_games
    start_kaldro 70 20
    wait_for "KALDRO needs a terminal of at least 80x25; this one is 70x20."
    expect_screen_lacks " Главно меню "
    resize 80 25
    wait_for_main_menu
    expect_screen_lacks "KALDRO needs a terminal"
    press_down_to "Wing Commander 1-2" 1
    keys Escape
    expect_exit 0
}

# At the notice (80x24, a common default size), Esc, q and Ctrl-C leave with
# exit code 1; other keys do nothing there.
too_small_leave_case() {
    local key=$1
    make_games
    start_kaldro 80 24
    wait_for "KALDRO needs a terminal of at least 80x25; this one is 80x24."
    wait_for "Enlarge the window, or press Esc, q or Ctrl-C to leave."
    keys Enter Down
    sleep 0.1
    [ -s "$EXIT_FILE" ] && fail "a key other than $key ended kaldro at the notice"
    keys "$key"
    expect_exit 1
    expect_nothing_ran
}

case_too_small_escape() { too_small_leave_case Escape; }
case_too_small_q() { too_small_leave_case q; }
case_too_small_ctrl_c() { too_small_leave_case C-c; }

# Shrunk while the menu shows, then grown back: notice, then the menu again.
case_resize() {
    make_games
    start_kaldro 100 30
    wait_for_main_menu
    resize 70 20
    wait_for "KALDRO needs a terminal of at least 80x25; this one is 70x20."
    expect_screen_lacks " Главно меню "
    resize 100 30
    wait_for_main_menu
    expect_screen_lacks "KALDRO needs a terminal"
    press_down_to "Wing Commander 1-2" 1
    keys Enter
    wait_for " WING COMMANDER "
    keys Escape
    wait_for_main_menu "Wing Commander 1-2"
    keys Escape
    expect_exit 0
}

# A paste of 2,003 Down presses at once: every one reaches the menu of eight,
# in order, so the highlight ends three buttons down (the BIOS buffer alone
# holds 15 keys, which would leave it on the last).
case_paste() {
    make_games
    start_kaldro
    wait_for_main_menu
    local downs=()
    for ((i = 0; i < 2003; i++)); do downs+=(Down); done
    keys "${downs[@]}"
    wait_for_current "Wolfenstein 3D"
    sleep 0.3  # and no further: the keys are all used up
    wait_for_current "Wolfenstein 3D"
    keys Escape
    expect_exit 0
}

# The terminal goes away while SIGHUP cannot arrive (blocked): kaldro sees
# the end of its input and ends as on SIGHUP, instead of waiting for ever.
case_hangup_blocked() {
    make_games
    start_pane 80 25 env TERM=xterm-256color \
        sh -c 'trap "" HUP; cd "$1" && perl -MPOSIX -e '\''
            sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGHUP)) or die; exec @ARGV or die'\'' "$2" &
            echo $! > "$4"; wait $!; echo "EXIT=$?" > "$3"' sh "$GAMES" "$KALDRO" "$EXIT_FILE" "$WORK/kaldro.pid"
    wait_for_main_menu
    local pid
    pid=$(cat "$WORK/kaldro.pid")
    t kill-pane -t "$PANE"
    if ! poll test -s "$EXIT_FILE"; then
        kill -KILL "$pid" 2>/dev/null
        fail "kaldro did not end when its terminal went away"
    fi
    [ "$(cat "$EXIT_FILE")" = "EXIT=129" ] || fail "kaldro ended with $(cat "$EXIT_FILE"), not as on SIGHUP (129)"
}

# SIGTERM: kaldro gives the terminal back with the settings it found.
case_sigterm() {
    make_games
    cat >"$WORK/run-kaldro" <<EOF
#!/bin/sh
echo \$\$ > "$WORK/kaldro.pid"
cd "$GAMES" && exec "$KALDRO"
EOF
    chmod +x "$WORK/run-kaldro"
    start_shell
    run_in_shell "stty -a > $WORK/stty-before; echo saved-\$((1 + 1))"
    wait_for_line '^saved-2$'
    run_in_shell "$WORK/run-kaldro; echo \"EXIT=\$?\""
    wait_for_main_menu
    poll test -s "$WORK/kaldro.pid" || fail "no pid file"
    kill -TERM "$(cat "$WORK/kaldro.pid")" || fail "could not signal kaldro"
    wait_for_line '^EXIT=143$'
    expect_screen_lacks " Главно меню "
    run_in_shell "stty -a > $WORK/stty-after; echo saved-\$((2 + 2))"
    wait_for_line '^saved-4$'
    diff "$WORK/stty-before" "$WORK/stty-after" >&2 || fail "the tty settings differ after SIGTERM"
}

# A DOS program runs under the dosbox on PATH, whose output goes to the log:
# through KEXEC.COM from the dos build, which finds the program's name and
# its exact tail in a folder of its own mounted as Y:, and, for a kaldro
# without the dos build beside it, with the line typed into DOSBox's shell.
case_dosbox() {
    printf 'MZ\x90\x00stand-in DOS program\n' >"$GAMES/KEEN5.EXE"
    mkdir -p "$WORK/bin" "$WORK/state" "$WORK/alone"
    cat >"$WORK/bin/dosbox" <<EOF
#!/bin/sh
# Stand-in DOSBox: records its arguments and a copy of the folder mounted as
# Y:, and says something on both outputs.
printf '%s\n' "\$@" > "$RAN/.dosbox"
for arg in "\$@"; do
    case "\$arg" in 'mount y "'*) folder=\${arg#mount y \"}; cp -r "\${folder%\"}" "$WORK/y" ;; esac
done
mv "$RAN/.dosbox" "$RAN/dosbox"
echo "dosbox-stand-in-stdout"
echo "dosbox-stand-in-stderr" >&2
exit 0
EOF
    chmod +x "$WORK/bin/dosbox"
    local kexec folder
    kexec=$(dirname "$KALDRO_BINARY")/../dos/KEXEC.COM
    if [ -f "$kexec" ]; then
        keen_under_stand_in "$KALDRO"
        folder=$(sed -n 's/^mount y "\(.*\)"$/\1/p' <<<"$DOSBOX_ARGS")
        expect_dosbox_args "$(sed 's/^mount y ".*"$/mount y "FOLDER"/' <<<"$DOSBOX_ARGS")" \
            -userconf -noautoexec -c "mount c ." -c 'mount y "FOLDER"' -c "c:" -c 'Y:\KEXEC' -c exit
        [[ $folder == */kaldro-dos-* ]] || fail "drive Y: is $folder, not a folder of kaldro's own"
        cmp -s "$WORK/y/KEXEC.COM" "$kexec" || fail "the folder mounted as Y: lacks KEXEC.COM"
        cmp -s "$WORK/y/KEXEC.REQ" <(printf 'KEEN5.EXE\0 /TEDLEVEL 7') ||
            fail "KEXEC.REQ holds: $(od -An -c "$WORK/y/KEXEC.REQ" 2>&1)"
        [ ! -e "$folder" ] || fail "the folder mounted as Y: is left behind"
    fi
    # The copy runs as kaldro does here: alone, or in the same wrapper.
    cp "$KALDRO_BINARY" "$WORK/alone/kaldro"
    local alone=$WORK/alone/kaldro
    if [ "$KALDRO" != "$KALDRO_BINARY" ]; then
        alone=$WORK/alone/run
        sed "s|\"$KALDRO_BINARY\"|\"$WORK/alone/kaldro\"|" "$KALDRO" >"$alone"
        chmod +x "$alone"
    fi
    keen_under_stand_in "$alone"
    expect_dosbox_args "$DOSBOX_ARGS" -userconf -noautoexec -c "mount c ." -c "c:" -c "KEEN5.EXE /TEDLEVEL 7" -c exit
}

KEEN_RUNS=0
# keen_under_stand_in KALDRO: Commander Keen 5 at level 7 run by that kaldro;
# the stand-in's arguments, one a line, in DOSBOX_ARGS.
keen_under_stand_in() {
    rm -f "$EXIT_FILE" "$RAN/dosbox" "$WORK/state/kaldro/dosbox.log"
    # A session of its own for each run: the last one's pane stays.
    PANE=kaldro-$((++KEEN_RUNS))
    start_pane 80 25 env TERM=xterm-256color PATH="$WORK/bin:$PATH" XDG_STATE_HOME="$WORK/state" \
        SDL_VIDEODRIVER=dummy sh -c 'cd "$1" && "$2"; echo "EXIT=$?" > "$3"' sh "$GAMES" "$1" "$EXIT_FILE"
    wait_for_main_menu
    press_down_to "Commander Keen 4-6" 2
    keys Enter
    wait_for " COMMANDER KEEN 4-6 "
    press_down_to "Commander Keen 5" 1
    keys Enter
    wait_for " COMMANDER KEEN 5 "
    keys 7
    wait_for "[ 7  ]"
    keys Enter
    expect_exit 0
    DOSBOX_ARGS=$(cat "$RAN/dosbox" 2>/dev/null) || fail "dosbox was not started"
    expect_screen_lacks "dosbox-stand-in"
    expect_screen_lacks "Error executing"
    local log=$WORK/state/kaldro/dosbox.log
    grep -qxF "dosbox-stand-in-stdout" "$log" 2>/dev/null || fail "the log $log lacks DOSBox's standard output"
    grep -qxF "dosbox-stand-in-stderr" "$log" || fail "the log $log lacks DOSBox's error output"
}

# expect_dosbox_args ACTUAL ARG...: the stand-in got exactly these arguments.
expect_dosbox_args() {
    local actual=$1 expected
    shift
    expected=$(printf '%s\n' "$@")
    [ "$actual" = "$expected" ] || fail "dosbox got the arguments:
$actual
instead of:
$expected"
}

# A real DOSBox, headless and under a time-out, runs the stand-in DOS game
# GAME.COM from the dos build under the name PRINCE.EXE (a .COM image by an
# .EXE name): it records the command tail it got, which must be the cheat
# word byte for byte, with no space in front.
case_dosbox_exact_tail() {
    local build
    build=$(dirname "$KALDRO_BINARY")/../dos
    if ! command -v dosbox >/dev/null 2>&1 || [ ! -f "$build/GAME.COM" ] || [ ! -f "$build/KEXEC.COM" ]; then
        if [ -n "${CI:-}" ]; then
            echo "dosbox or the dos build (GAME.COM, KEXEC.COM) is missing, and CI is meant to have them" >&2
            exit 1
        fi
        echo "dosbox or the dos build is missing; skipping"
        exit 77
    fi
    cp "$build/GAME.COM" "$GAMES/PRINCE.EXE"
    mkdir -p "$WORK/bin" "$WORK/home"
    cat >"$WORK/bin/dosbox" <<EOF
#!/bin/sh
HOME="$WORK/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec timeout 20 "$(command -v dosbox)" "\$@"
EOF
    chmod +x "$WORK/bin/dosbox"
    start_kaldro 80 25 PATH="$WORK/bin:$PATH" XDG_STATE_HOME="$WORK/state" SDL_VIDEODRIVER=dummy
    wait_for_main_menu
    keys Enter
    wait_for "Специални клавиши"
    keys x
    TIMEOUT_S=25 expect_exit 0
    local game
    game=$(tr -d '\r' <"$GAMES/GAME.TXT" 2>/dev/null) || fail "the stand-in game did not run: $(cat "$WORK/state/kaldro/dosbox.log")"
    grep -qxF 'tail_length=07' <<<"$game" && grep -qxF 'tail=5A554C4252414E' <<<"$game" ||
        fail "the game got another tail than ZULBRAN:
$game"
    expect_screen_lacks "Error executing"
}

# Each way a game can fail to start: below the " Error executing" line, one
# line of kaldro's that says why and what to do.
case_failures_explained() {
    make_games
    mkdir -p "$WORK/bin" "$WORK/no-dosbox"
    cat >"$WORK/bin/dosbox" <<EOF
#!/bin/sh
echo ran > "$RAN/dosbox"
[ -n "\$FAIL_LIKE_DOSBOX" ] && echo "Exit to error: Can't init SDL Couldn't open X11 display"
exit 0
EOF
    chmod +x "$WORK/bin/dosbox"
    local log=$WORK/state/kaldro/dosbox.log
    # The first bytes of PRINCE.EXE, its mode, kaldro's environment (env's
    # arguments) and the line expected.
    local shown="PATH=$WORK/bin:/usr/bin:/bin XDG_STATE_HOME=$WORK/state SDL_VIDEODRIVER=dummy"
    local causes=(
        "MZ|644|PATH=$WORK/no-dosbox|PRINCE.EXE is a DOS program, and DOSBox, which runs it, is not installed; install it with: apt-get install dosbox"
        "#!/bin/sh|644|$shown|PRINCE.EXE is a Linux program without permission to execute it; allow it with: chmod +x PRINCE.EXE"
        "MZ|644|-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PATH=$WORK/bin:/usr/bin:/bin|DOSBox has no graphical display to show PRINCE.EXE on (none of DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER is set); start kaldro in a graphical session"
        "MZ|644|$shown FAIL_LIKE_DOSBOX=1|DOSBox could not run PRINCE.EXE: Can't init SDL Couldn't open X11 display; its log is $log"
    )
    # Root reads every file, whatever its mode.
    [ "$(id -u)" -ne 0 ] && causes+=("MZ|200|$shown|PRINCE.EXE cannot be read; allow it with: chmod +r PRINCE.EXE")
    start_shell
    run_in_shell "cd $(printf %q "$GAMES") && k=$(printf %q "$KALDRO")"
    local cause head mode settings line
    for cause in "${causes[@]}"; do
        IFS='|' read -r head mode settings line <<<"$cause"
        printf '%s\n' "$head" >"$GAMES/PRINCE.EXE"
        chmod "$mode" "$GAMES/PRINCE.EXE"
        rm -f "$RAN/dosbox"
        run_in_shell "clear; env $settings \"\$k\"; echo \"EXIT=\$?\""
        wait_for_main_menu
        keys Enter
        wait_for "Специални клавиши"
        keys x
        wait_for_line '^EXIT=0$'
        grep -A1 -xF " Error executing PRINCE.EXE" <<<"$(screen -J)" | tail -n +2 | grep -qxF "kaldro: $line" ||
            fail "no line below \" Error executing PRINCE.EXE\" says: kaldro: $line"
        [[ $settings == *DISPLAY* && -e $RAN/dosbox ]] && fail "DOSBox was started without a display"
    done
}

# The command line: help and version on standard output; a wrong option or a
# folder that cannot be entered, one line on the error output and exit code
# 2; the games folder as an argument, and --adapter over the terminal's
# choice (a CGA in a 256-colour terminal: the plain scheme's light grey frame).
case_command_line() {
    make_games
    local out err code
    out=$("$KALDRO" --help 2>&1) || fail "--help ended with $?"
    grep -q '^Usage: kaldro \[OPTION\]... \[GAMES-FOLDER\]$' <<<"$out" || fail "--help shows no usage: $out"
    out=$("$KALDRO" --version 2>&1) || fail "--version ended with $?"
    grep -qE '^kaldro [0-9]' <<<"$out" || fail "--version shows: $out"
    touch "$WORK/a-file"
    local args
    for args in "--bogus" "--adapter xga" "$WORK/no-such-folder" "$WORK/a-file" "$GAMES $GAMES"; do
        # shellcheck disable=SC2086
        "$KALDRO" $args >"$WORK/out" 2>"$WORK/err"
        code=$?
        [ "$code" -eq 2 ] || fail "kaldro $args ended with $code, not 2"
        [ ! -s "$WORK/out" ] || fail "kaldro $args wrote to standard output: $(cat "$WORK/out")"
        [ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -q '^kaldro: ' "$WORK/err" ||
            fail "kaldro $args: not one line of kaldro's on the error output: $(cat "$WORK/err")"
    done
    start_pane 80 25 env TERM=xterm-256color \
        sh -c 'cd / && "$1" --adapter cga "$2"; echo "EXIT=$?" > "$3"' sh "$KALDRO" "$GAMES" "$EXIT_FILE"
    wait_for_main_menu
    grep -qF $'\e[97m\e[47m╔═' <<<"$(screen -e)" || fail "--adapter cga does not show the plain scheme"
    keys Enter
    wait_for "Специални клавиши"
    keys x
    expect_ran PRINCE.EXE ZULBRAN
    expect_exit 0
}

# A terminal type that terminfo does not know, and none at all: one line that
# says so on the error output, exit code 1, and the shell's screen untouched.
case_bad_term() {
    make_games
    start_shell
    local term
    for term in bogus-terminal-type unset; do
        local setting="TERM=$term"
        [ "$term" = unset ] && setting="-u TERM"
        run_in_shell "cd $GAMES && env $setting $KALDRO 2>$WORK/err-$term; echo \"EXIT-$term=\$?\""
        wait_for_line "^EXIT-$term=1$"
        [ "$(wc -l <"$WORK/err-$term")" -eq 1 ] || fail "TERM=$term: not one line on the error output: $(cat "$WORK/err-$term")"
        grep -q '^kaldro: ' "$WORK/err-$term" || fail "TERM=$term: the error does not say it is kaldro's: $(cat "$WORK/err-$term")"
    done
    expect_screen_lacks " Главно меню "
}

# --- games that stay, descriptors and the DOSBox log ---------------------------

# sleeping_stand_in PATH: a program that writes its pid into $WORK/game.pid
# and then, as the same process, sleeps until it is ended.
sleeping_stand_in() {
    cat >"$1" <<EOF
#!/bin/sh
echo \$\$ > "$WORK/.game.pid" && mv "$WORK/.game.pid" "$WORK/game.pid"
exec sleep 60
EOF
    chmod +x "$1"
}

# game_pid: the pid of the running sleeping stand-in, once it has started.
game_pid() {
    poll test -s "$WORK/game.pid" || fail "the game was not started"
    cat "$WORK/game.pid"
}

# start_prince: from the main menu, Prince Of Persia (the shortest way to a game).
start_prince() {
    wait_for_main_menu
    keys Enter
    wait_for "Специални клавиши"
    keys x
}

# new_round: a fresh tmux server and no record of the last kaldro, for a case
# that starts kaldro more than once.
new_round() {
    t kill-server >/dev/null 2>&1
    rm -f "$EXIT_FILE" "$WORK/game.pid"
}

# A game, native or under DOSBox, gets the standard three descriptors and
# nothing else: neither the launcher's own terminal descriptors nor one that
# the launcher's parent left open (7 here).
case_game_descriptors() {
    make_games
    mkdir -p "$WORK/bin"
    local kind pid fds
    for kind in native dos; do
        new_round
        if [ "$kind" = native ]; then
            sleeping_stand_in "$GAMES/PRINCE.EXE"
        else
            printf 'MZ\x90\x00stand-in DOS program\n' >"$GAMES/PRINCE.EXE"
            sleeping_stand_in "$WORK/bin/dosbox"
        fi
        start_pane 80 25 env TERM=xterm-256color PATH="$WORK/bin:$PATH" XDG_STATE_HOME="$WORK/state" \
            SDL_VIDEODRIVER=dummy sh -c 'exec 7</dev/null; cd "$1" && "$2"; echo "EXIT=$?" > "$3"' sh "$GAMES" "$KALDRO" "$EXIT_FILE"
        start_prince
        pid=$(game_pid)
        # The stand-in's shell has its own descriptors until it has become sleep.
        poll grep -qx sleep "/proc/$pid/comm" || fail "the $kind game did not become sleep"
        fds=$(ls /proc/"$pid"/fd | sort -n | tr '\n' ' ')
        kill "$pid"
        [ "$fds" = "0 1 2 " ] || fail "the $kind game has the descriptors $fds"
        expect_exit 0
    done
}

# What the DOSBox log's name holds already: a link planted to another file,
# a FIFO, a file of another user's are left as they are (DOSBox's output then
# goes nowhere); a file of the user's own is started afresh.
case_dosbox_log_kinds() {
    make_games
    printf 'MZ\x90\x00stand-in DOS program\n' >"$GAMES/PRINCE.EXE"
    mkdir -p "$WORK/bin" "$WORK/state/kaldro"
    printf '#!/bin/sh\necho dosbox-stand-in-output\n' >"$WORK/bin/dosbox"
    chmod +x "$WORK/bin/dosbox"
    local log=$WORK/state/kaldro/dosbox.log victim=$WORK/victim kind
    for kind in link fifo foreign own; do
        new_round
        rm -f "$log"
        echo "precious" >"$victim"
        case $kind in
        link) ln -s "$victim" "$log" ;;
        fifo) mkfifo "$log" ;;
        foreign) echo "precious" >"$log" && chown nobody "$log" ;;
        own) echo "an old log" >"$log" ;;
        esac
        start_kaldro 80 25 PATH="$WORK/bin:$PATH" XDG_STATE_HOME="$WORK/state" SDL_VIDEODRIVER=dummy
        start_prince
        expect_exit 0
        [ "$(cat "$victim")" = "precious" ] || fail "the $kind log: the file it links to was written"
        case $kind in
        link) [ -L "$log" ] || fail "the planted link was replaced" ;;
        fifo) [ -p "$log" ] || fail "the FIFO was replaced" ;;
        foreign) [ "$(cat "$log")" = "precious" ] || fail "another user's file was written: $(cat "$log")" ;;
        own) [ "$(cat "$log")" = "dosbox-stand-in-output" ] || fail "the own log holds: $(cat "$log")" ;;
        esac
    done
}

# --- signals -------------------------------------------------------------------

# Every signal whose default action ends a process (the real-time ones by
# both ends of their range), by the names kill(1) knows.
ENDING_SIGNALS=(HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU XFSZ
    VTALRM PROF IO PWR SYS RTMIN RTMIN+1 RTMAX-1 RTMAX)

signal_number() { kill -l "$1"; }

# start_job_shell SHELL: an 80x25 pane running SHELL (sh, which puts no tty
# settings back after a job, or bash, which does and has job control) with the
# prompt "$ ", in the games folder, without core files; the tty's settings
# at the prompt are saved in $WORK/stty-before. run-kaldro in $WORK starts
# kaldro there and writes its pid into $WORK/kaldro.pid.
start_job_shell() {
    cat >"$WORK/run-kaldro" <<EOF
#!/bin/sh
echo \$\$ > "$WORK/kaldro.pid"
exec "$KALDRO"
EOF
    chmod +x "$WORK/run-kaldro"
    if [ "$1" = bash ]; then
        start_pane 80 25 env TERM=xterm-256color PS1='$ ' bash --norc --noprofile -i
    else
        start_pane 80 25 env TERM=xterm-256color PS1='$ ' sh -i
    fi
    wait_for_line '^\$ ?$'
    run_in_shell "ulimit -c 0; cd $GAMES; echo ready-\$((1 + 1))"
    wait_for_line '^ready-2$'
    stty -a -F "$(pane_tty)" >"$WORK/stty-before"
}

pane_tty() { t display-message -p -t "$PANE" '#{pane_tty}'; }

# pane_modes: whether the pane is in the alternate screen, shows the cursor,
# and has the keypad and the cursor keys in application mode.
pane_modes() { t display-message -p -t "$PANE" '#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}'; }

# run_kaldro_job [direct]: kaldro started from the job shell on a clear
# screen, by a shell of its own (an interactive one would not go on to say how
# it ended after a SIGINT) or, when told, as the shell's job itself (whose
# end expect_job_exit waits for); its pid once it shows the main menu.
run_kaldro_job() {
    rm -f "$WORK/kaldro.pid" "$WORK/game.pid"
    if [ "${1:-}" = direct ]; then
        run_in_shell "clear; $WORK/run-kaldro"
    else
        run_in_shell "clear; sh -c '$WORK/run-kaldro; echo \"EXIT=\$?\"'"
    fi
    wait_for_main_menu
    poll test -s "$WORK/kaldro.pid" || fail "no pid of kaldro's"
}

# expect_job_exit CODE: the direct job has ended, with that exit code.
expect_job_exit() {
    poll eval '! kill -0 "$(cat "$WORK/kaldro.pid")" 2>/dev/null' || fail "kaldro did not end"
    run_in_shell 'echo "EXIT=$?"'
    wait_for_line "^EXIT=$1$"
}

# expect_terminal_given_back WHEN: the normal screen, the cursor shown, the
# keypad in its normal mode and the tty settings the shell had.
expect_terminal_given_back() {
    local modes
    modes=$(pane_modes)
    [ "$modes" = "0 1 0 0" ] || fail "$1: the pane's modes (alternate screen, cursor, keypad, cursor keys) are $modes"
    stty -a -F "$(pane_tty)" >"$WORK/stty-after"
    diff "$WORK/stty-before" "$WORK/stty-after" >&2 || fail "$1: the tty settings differ from the shell's"
}

# Each ending signal while the menu waits: kaldro ends by that signal (the
# shell sees 128 + its number) with the terminal given back.
case_ending_signals_menu() {
    make_games
    start_job_shell sh
    local name number
    for name in "${ENDING_SIGNALS[@]}"; do
        number=$(signal_number "$name")
        run_kaldro_job
        kill -s "$name" "$(cat "$WORK/kaldro.pid")" || fail "could not send SIG$name"
        wait_for_line "^EXIT=$((128 + number))$"
        expect_screen_lacks " Главно меню "
        expect_terminal_given_back "SIG$name while the menu waits"
    done
}

# Each ending signal while a game runs: the game gets it and kaldro ends by
# it only once the game has ended, with the terminal given back. SIGINT and
# SIGQUIT, which the terminal's keys send to the game itself, kaldro ignores
# while a game runs, as a shell does.
case_ending_signals_game() {
    make_games
    local name numbers=()
    for name in "${ENDING_SIGNALS[@]}"; do numbers+=("$(signal_number "$name")"); done
    # The game notes the signal it got, takes a moment to end, then notes that.
    cat >"$GAMES/PRINCE.EXE" <<EOF
#!/bin/sh
for n in ${numbers[*]}; do
    trap "echo \$n > $WORK/game.got; kill \\\$idle; sleep 0.3; touch $WORK/game.done; exit 0" \$n
done
sleep 60 & idle=\$!
echo \$\$ > "$WORK/.game.pid" && mv "$WORK/.game.pid" "$WORK/game.pid"
wait
kill \$idle
EOF
    chmod +x "$GAMES/PRINCE.EXE"
    start_job_shell sh
    local number kaldro game
    for name in "${ENDING_SIGNALS[@]}"; do
        number=$(signal_number "$name")
        rm -f "$WORK/game.got" "$WORK/game.done"
        run_kaldro_job
        kaldro=$(cat "$WORK/kaldro.pid")
        start_prince
        game=$(game_pid)
        kill -s "$name" "$kaldro" || fail "could not send SIG$name"
        if [ "$name" = INT ] || [ "$name" = QUIT ]; then
            sleep 0.2
            kill -0 "$kaldro" 2>/dev/null || fail "SIG$name ended kaldro while a game ran"
            [ ! -e "$WORK/game.got" ] || fail "SIG$name was passed on to the game"
            kill -TERM "$game"
            wait_for_line "^EXIT=0$"
        else
            wait_for_line "^EXIT=$((128 + number))$"
            [ -e "$WORK/game.done" ] || fail "SIG$name: kaldro ended before the game did"
            [ "$(cat "$WORK/game.got")" = "$number" ] || fail "SIG$name: the game got $(cat "$WORK/game.got")"
        fi
        ! kill -0 "$game" 2>/dev/null || fail "SIG$name: the game still runs"
        expect_terminal_given_back "SIG$name while a game runs"
    done
}

# Stopped while the menu waits (SIGTSTP; or SIGSTOP, which cannot be caught;
# Ctrl-Z is a key there) and continued with fg in bash, which puts its own tty
# settings back when a job stops: on SIGTSTP the shell gets the terminal back
# while kaldro is stopped, and after fg the menu is repainted in the
# alternate screen and reads keys one by one again.
case_stop_menu() {
    make_games
    start_job_shell bash
    local how
    for how in TSTP STOP; do
        run_kaldro_job direct
        kill -s "$how" "$(cat "$WORK/kaldro.pid")"
        wait_for_line '^\[1\]\+ +Stopped'
        if [ "$how" = TSTP ]; then  # SIGSTOP stops before anything can be given back
            expect_screen_lacks " Главно меню "
            expect_terminal_given_back "$how at the menu"
        fi
        run_in_shell fg
        wait_for_main_menu
        [ "$(pane_modes | cut -d' ' -f1)" = 1 ] || fail "$how, fg: not back in the alternate screen"
        keys Down
        wait_for_current "Wing Commander 1-2"
        keys Escape
        expect_job_exit 0
        expect_terminal_given_back "$how, fg and Esc"
        # The shell's lines from while kaldro was stopped stay above the end.
        [ "$how" = STOP ] || wait_for_line '^\[1\]\+ +Stopped'
        wait_for "Thank you for using KALDRO"
    done
}

# Ctrl-Z while a game runs stops the game and kaldro with it; after fg the
# terminal is still the game's (no menu drawn, the normal screen, the tty as
# the game had it, so Ctrl-C reaches the game), and when the game ends the
# shell gets the terminal as it had it.
case_stop_game() {
    make_games
    sleeping_stand_in "$GAMES/PRINCE.EXE"
    start_job_shell bash
    run_kaldro_job direct
    start_prince
    local game
    game=$(game_pid)
    keys C-z
    wait_for_line '^\[1\]\+ +Stopped'
    grep -q '^State:.*stopped' "/proc/$game/status" || fail "the game was not stopped"
    expect_terminal_given_back "Ctrl-Z in a game"
    run_in_shell fg
    poll grep -q '^State:[[:space:]]*S' "/proc/$game/status" || fail "the game was not continued"
    sleep 0.2  # time for a wrong launcher to take the terminal back
    expect_screen_lacks "Главно меню"
    expect_screen_lacks "KALDRO by The Zorvathel"
    [ "$(pane_modes)" = "0 1 0 0" ] || fail "after fg in a game the pane's modes are $(pane_modes)"
    local settings
    settings=$(stty -a -F "$(pane_tty)")
    grep -qE '(^| )icanon( |$)' <<<"$settings" && grep -qE '(^| )isig( |$)' <<<"$settings" &&
        grep -qE '(^| )echo( |$)' <<<"$settings" || fail "after fg the game's tty is not as it started: $settings"
    keys C-c
    expect_job_exit 0
    ! kill -0 "$game" 2>/dev/null || fail "Ctrl-C did not reach the game"
    expect_terminal_given_back "the game's end after Ctrl-Z and fg"
}

# A game that ends with its own terminal modes still set (red on blue, the
# cursor hidden, the keypad in application mode; in the alternate screen or
# on the normal one): when kaldro ends after it, by itself or by a SIGTERM
# passed on to the game, the shell has the modes it had and prints plainly,
# and what the game wrote on the normal screen stays.
case_game_modes() {
    make_games
    start_job_shell sh
    local row where end switch code
    for row in alternate:itself normal:itself normal:sigterm; do
        where=${row%:*} end=${row#*:} switch="" code=0
        [ "$where" = alternate ] && switch='\033[?1049h'
        [ "$end" = sigterm ] && code=143
        cat >"$GAMES/PRINCE.EXE" <<EOF
#!/bin/sh
printf '$switch\033[31;44m\033[?25l\033[?1h\033=game-was-here\n'
[ $end = itself ] || exec sleep 60
EOF
        run_kaldro_job
        start_prince
        if [ "$end" = sigterm ]; then
            wait_for_line '^game-was-here$'
            kill -TERM "$(cat "$WORK/kaldro.pid")"
        fi
        wait_for_line "^EXIT=$code$"
        # The shell's line alone, with its colours (a capture of the whole
        # screen names only the changes from one cell to the next).
        local line shown
        line=$(grep -nxF "EXIT=$code" <<<"$(screen)" | cut -d: -f1)
        shown=$(t capture-pane -p -e -t "$PANE" -S $((line - 1)) -E $((line - 1)))
        [ "$shown" = "EXIT=$code" ] ||
            fail "after a game in the $where screen, ended by $end, the shell prints: $(cat -A <<<"$shown")"
        expect_terminal_given_back "after a game in the $where screen, ended by $end"
        if [ "$where" = normal ]; then
            local text game exit
            text=$(screen)
            game=$(grep -nxF "game-was-here" <<<"$text" | cut -d: -f1)
            exit=$(grep -nxF "EXIT=$code" <<<"$text" | cut -d: -f1)
            [ -n "$game" ] && ((game < exit)) || fail "what the game wrote is not above the shell's next line"
        fi
    done
}

# --- keys the terminal description lacks, split keys, a resize in a dialog ---

# raw_bytes HEX...: bytes sent to the pane as the terminal would send them.
raw_bytes() {
    t send-keys -t "$PANE" -H "$@" || fail "tmux could not send the bytes $*"
}

# Commander Keen 5's level dialog, empty.
open_keen5_dialog() {
    wait_for_main_menu
    press_down_to "Commander Keen 4-6" 2
    keys Enter
    wait_for " COMMANDER KEEN 4-6 "
    press_down_to "Commander Keen 5" 1
    keys Enter
    wait_for "Въведете номера на нивото(1..13):"
    wait_for "[    ]"
}

# tmux's own terminal type, whose description lacks the keypad's keys: the
# keypad's digits and Enter are digits and Enter in the level dialog.
case_keypad_level_dialog() {
    make_games
    start_kaldro 80 25 TERM=tmux-256color
    open_keen5_dialog
    keys KP1
    wait_for "[ 1  ]"
    keys KP2
    wait_for "[ 12 ]"
    keys KPEnter
    expect_ran KEEN5.EXE /TEDLEVEL 12
    expect_exit 0
}

# Keys with no meaning in a menu (Home, End, Ctrl and Alt with keys, a
# function key and a sequence no terminal description has) change nothing
# and never act as Esc; arrows in either cursor mode move.
case_unknown_keys() {
    make_games
    start_kaldro 80 25 TERM=tmux-256color
    wait_for_main_menu
    raw_bytes 1b 5b 42  # Down in normal cursor mode
    wait_for_current "Wing Commander 1-2"
    keys Home End C-Up C-Right M-x M-Enter F12
    raw_bytes 1b 5b 39 39 7e 1b 5b 31 3b 37 41 1b 5b 3c 30 3b 31 3b 31 4d
    raw_bytes 1b 4f 42  # Down in application cursor mode
    wait_for_current "Commander Keen 4-6"
    raw_bytes 1b 5b 41
    wait_for_current "Wing Commander 1-2"
    [ -s "$EXIT_FILE" ] && fail "kaldro ended"
    wait_for_main_menu "Wing Commander 1-2"
    keys Escape
    expect_exit 0
}

# An arrow whose bytes come 60 ms apart is an arrow, and Esc still ends the
# launcher.
case_split_arrow() {
    make_games
    start_kaldro
    wait_for_main_menu
    raw_bytes 1b
    sleep 0.06
    raw_bytes 5b
    sleep 0.06
    raw_bytes 42
    wait_for_current "Wing Commander 1-2"
    [ -s "$EXIT_FILE" ] && fail "the split arrow ended kaldro"
    keys Escape
    expect_exit 0
}

# ESCDELAY is honoured: with a second, bytes 400 ms apart are still one key.
case_escdelay() {
    make_games
    start_kaldro 80 25 ESCDELAY=1000
    wait_for_main_menu
    raw_bytes 1b
    sleep 0.4
    raw_bytes 5b 42
    wait_for_current "Wing Commander 1-2"
    [ -s "$EXIT_FILE" ] && fail "the split arrow ended kaldro"
    keys Escape
    expect_exit 0
}

# The window shrunk to 20x10 and grown back while the level dialog holds a
# digit: the notice, then the dialog as it was, and the level goes on.
case_resize_dialog() {
    make_games
    start_kaldro
    open_keen5_dialog
    keys 1
    wait_for "[ 1  ]"
    resize 20 10
    wait_for "KALDRO needs a"
    expect_screen_lacks "COMMANDER KEEN"
    resize 80 25
    wait_for " COMMANDER KEEN 5 "
    wait_for "[ 1  ]"
    keys 3
    wait_for "[ 13 ]"
    keys Enter
    expect_ran KEEN5.EXE /TEDLEVEL 13
    expect_exit 0
}

# The heap running out (this case is given kaldro_heap_fault, whose heap
# runs out at the allocation KALDRO_FAIL_ALLOCATION says): at start-up, with
# the one-row title window open, in the main menu and in a submenu, the
# program ends with the run-time error line on a line of its own in the
# shell's screen and exit code 203; the shell's screen and tty settings come
# back as they were, and nothing is started.
case_heap_exhausted() {
    make_games
    start_shell
    run_in_shell "stty -a > $WORK/stty-before; echo saved-\$((1 + 1))"
    wait_for_line '^saved-2$'
    run_in_shell "cd $(printf %q "$GAMES") && k=$(printf %q "$KALDRO")"
    local at
    for at in 3 4 20 33; do
        run_in_shell "clear; echo before-$at; KALDRO_FAIL_ALLOCATION=$at \"\$k\"; echo \"EXIT-$at=\$?\""
        if [ "$at" = 33 ]; then  # the Wing Commander submenu's
            wait_for_main_menu
            keys Down Enter
        fi
        wait_for_line "^EXIT-$at=203$"
        wait_for_line '^Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\.'
        wait_for_line "^before-$at$"
        expect_screen_lacks "Изход от KALDRO"
    done
    expect_nothing_ran
    run_in_shell "stty -a > $WORK/stty-after; echo saved-\$((2 + 2))"
    wait_for_line '^saved-4$'
    diff "$WORK/stty-before" "$WORK/stty-after" >&2 || fail "the tty settings differ after the heap ran out"
}

# wait_until_waiting PID [TENTHS]: the process has sat in poll, waiting for
# a key, for TENTHS tenths of a second (10 unless told): every key sent has
# been read. (A sleep, such as a button's press, is not waiting.)
wait_until_waiting() {
    local tries=$((TIMEOUT_S * 20)) still=0
    while ((tries-- > 0)); do
        if grep -q poll "/proc/$1/wchan" 2>/dev/null; then
            ((++still >= ${2:-10})) && return 0
        else
            still=0
        fi
        sleep 0.1
    done
    fail "kaldro is still busy"
}

# 100,000 keys through the terminal, a thousand at a time (up and down the
# main menu, and in and out of a submenu every thousand keys): kaldro's resident memory and open
# descriptors are the same after the last key as after the first 10,000, no
# game starts, and Esc still ends it.
case_soak() {
    make_games
    start_pane 80 25 env TERM=xterm-256color \
        sh -c 'cd "$1" && "$2" & echo $! > "$4"; wait $!; echo "EXIT=$?" > "$3"' \
        sh "$GAMES" "$KALDRO" "$EXIT_FILE" "$WORK/kaldro.pid"
    wait_for_main_menu
    local pid batch=(Down) sent=0 rss_10k fds_10k rss_end fds_end
    pid=$(cat "$WORK/kaldro.pid")
    for ((i = 0; i < 498; i++)); do batch+=(Down Up); done
    batch+=(Enter Escape Up)  # Wing Commander's submenu, back, up to Prince Of Persia
    while ((sent < 100000)); do
        keys "${batch[@]}"
        sent=$((sent + ${#batch[@]}))
        wait_until_waiting "$pid" 1  # paced: a thousand keys queued at a time at most
        if ((sent == 10000)); then
            wait_until_waiting "$pid"
            rss_10k=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
            fds_10k=$(ls "/proc/$pid/fd" | wc -l)
        fi
    done
    wait_until_waiting "$pid"
    rss_end=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    fds_end=$(ls "/proc/$pid/fd" | wc -l)
    echo "after 10,000 keys: ${rss_10k} kB resident, $fds_10k descriptors; after $sent: ${rss_end} kB, $fds_end"
    [ "$fds_end" = "$fds_10k" ] || fail "open descriptors went from $fds_10k to $fds_end"
    # AddressSanitizer's quarantine keeps freed memory resident: in the
    # sanitizer build (the asan test preset sets ASAN_OPTIONS) only the
    # descriptors say something.
    if [ -z "${ASAN_OPTIONS:-}" ]; then
        ((rss_end - rss_10k < 1024)) || fail "resident memory grew from $rss_10k kB to $rss_end kB"
    fi
    expect_nothing_ran
    # The launcher empties the type-ahead buffer as a window opens, so not
    # every key of a burst arrives: wherever they left it, Esc twice at most
    # ends it.
    keys Escape
    sleep 0.3
    [ -s "$EXIT_FILE" ] || keys Escape
    expect_exit 0
}

if ! declare -F "case_$CASE" >/dev/null; then
    echo "no such case: $CASE" >&2
    exit 2
fi
"case_$CASE"
[ -z "${KALDRO_VALGRIND:-}" ] || expect_valgrind_quiet
echo "passed: $CASE"
