# The terminal tests' helpers: the tmux pane and kaldro in it, keys, the
# screen read back, waiting and checking, and the games folder of stand-ins.
# Sourced by terminal_test.sh, which sets up the case and runs it.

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

# wait_for_prompt LINE: LINE (an extended regular expression) has shown and
# the shell's prompt after it, so that what is typed next comes after the
# prompt on the screen, not before it.
wait_for_prompt() {
    poll prompt_after "$1" || fail "no prompt after a line matching: $1"
}
prompt_after() {
    local text
    text=$(screen | sed '/^$/d' | tail -n 2)
    grep -qE -- "$1" <<<"$(head -n 1 <<<"$text")" && [ "$(tail -n 1 <<<"$text")" = '$' ]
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
    wait_for_current "${1:-${GAME_CAPTIONS[0]}}"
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

# --- the games folder and the games' buttons ----------------------------------

# The games from the tests' games table (tests/games_table.h), one row a
# game, each beginning with its caption, naming its files in quotes and
# ending with its hint: the captions in menu order, Quit's index after them,
# every file of a folder with all games, and the hints in the same order.
# Then the submenus, one line each: the caption of the button that opens one,
# its title and its buttons' captions.
GAMES_TABLE=$TEST_DIR/../games_table.h
mapfile -t GAME_ROWS < <(sed -n '/^inline const std::vector<TestGame> TestGames = {$/,/^};$/p' "$GAMES_TABLE" |
    awk '/^    \{"/ { if (row != "") print row; row = $0; next } row != "" && !/^};$/ { row = row $0 } END { print row }')
mapfile -t GAME_CAPTIONS < <(printf '%s\n' "${GAME_ROWS[@]}" | sed -n 's/^    {"\([^"]*\)".*/\1/p')
QUIT_INDEX=${#GAME_CAPTIONS[@]}
MAIN_MENU_SHOWN=$((QUIT_INDEX < 7 ? QUIT_INDEX : 7))  # the games shown at once; the rest scroll
mapfile -t GAME_FILES < <(printf '%s\n' "${GAME_ROWS[@]}" | grep -o '"[A-Z0-9]*\.\(EXE\|COM\)"' | tr -d '"' |
    awk '!seen[$0]++')
mapfile -t GAME_HINTS < <(printf '%s\n' "${GAME_ROWS[@]}" | sed -n 's/.*"\([^"]*\)"}, *$/\1/p')
mapfile -t SUBMENU_ROWS < <(sed -n '/^inline const std::vector<TestSubmenu> TestSubmenus = {$/,/^};$/p' "$GAMES_TABLE" |
    grep '^    {"')
[ "$QUIT_INDEX" -gt 0 ] && [ "${#GAME_FILES[@]}" -gt 0 ] && [ "${#GAME_HINTS[@]}" -eq "$QUIT_INDEX" ] &&
    [ "${#SUBMENU_ROWS[@]}" -gt 0 ] || { echo "no games read from $GAMES_TABLE" >&2; exit 1; }

# game_index CAPTION: the index of the main menu's button with this caption
# (a game's, or Quit after them); nothing when the table has no such game.
game_index() {
    local i
    for i in "${!GAME_CAPTIONS[@]}"; do
        [ "${GAME_CAPTIONS[i]}" = "$1" ] && echo "$i" && return
    done
    [ "$1" = Quit ] && echo "$QUIT_INDEX"
}

# choice_index OPENER CAPTION: the index of the button CAPTION in the
# submenu that the button OPENER opens; nothing when it has none.
choice_index() {
    local row
    row=$(printf '%s\n' "${SUBMENU_ROWS[@]}" | grep -F -- "    {\"$1\", ")
    grep -o '"[^"]*"' <<<"$row" | tail -n +3 | tr -d '"' | grep -nxF -- "$2" | cut -d: -f1 | awk '{ print $1 - 1 }'
}

# need_game CAPTION: a case that needs this game is skipped (77) when the
# test table does not have it, as the unit tests leave out its cases.
need_game() {
    [ -n "$(game_index "$1")" ] && return
    echo "the test table has no game \"$1\"; skipping"
    exit 77
}

# caption_at INDEX: the caption of the main menu's button at INDEX.
caption_at() {
    echo "${GAME_CAPTIONS[$1]:-Quit}"
}

# press_down_to_game CAPTION: from the main menu's first button down to the
# game's (the case is skipped when the table has no such game).
press_down_to_game() {
    need_game "$1"
    local count
    count=$(game_index "$1")
    if ((count == 0)); then wait_for_current "$1"; else press_down_to "$1" "$count"; fi
}

# press_down_to_choice OPENER CAPTION: in the submenu that the button OPENER
# opens, from its first button down to CAPTION.
press_down_to_choice() {
    local count
    count=$(choice_index "$1" "$2")
    [ -n "$count" ] || fail "the test table's submenu of \"$1\" has no button \"$2\""
    if ((count == 0)); then wait_for_current "$2"; else press_down_to "$2" "$count"; fi
}

# start_prince: from the main menu, Prince Of Persia, the game of one key.
start_prince() {
    wait_for_main_menu
    press_down_to_game "Prince Of Persia 1"
    keys Enter
    wait_for "Специални клавиши"
    keys x
}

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
