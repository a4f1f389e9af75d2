# Terminal test cases: keys the terminal description lacks, split keys, a
# resize in a dialog, the heap running out, and the soak.
# Sourced by terminal_test.sh, which sets up the case and runs it.

# --- keys the terminal description lacks, split keys, a resize in a dialog ---

# raw_bytes HEX...: bytes sent to the pane as the terminal would send them.
raw_bytes() {
    t send-keys -t "$PANE" -H "$@" || fail "tmux could not send the bytes $*"
}

# Commander Keen 5's level dialog, empty.
open_keen5_dialog() {
    wait_for_main_menu
    press_down_to_game "Commander Keen 4-6"
    keys Enter
    wait_for " COMMANDER KEEN 4-6 "
    press_down_to_choice "Commander Keen 4-6" "Commander Keen 5"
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
    wait_for_current "$(caption_at 1)"
    # Home and End move only in a menu that scrolls.
    local no_meaning=(C-Up C-Right M-x M-Enter F12)
    ((QUIT_INDEX > MAIN_MENU_SHOWN)) || no_meaning=(Home End "${no_meaning[@]}")
    keys "${no_meaning[@]}"
    raw_bytes 1b 5b 39 39 7e 1b 5b 31 3b 37 41 1b 5b 3c 30 3b 31 3b 31 4d
    raw_bytes 1b 4f 42  # Down in application cursor mode
    wait_for_current "$(caption_at 2)"
    raw_bytes 1b 5b 41
    wait_for_current "$(caption_at 1)"
    [ -s "$EXIT_FILE" ] && fail "kaldro ended"
    wait_for_main_menu "$(caption_at 1)"
    keys Escape
    expect_exit 0
}

# An arrow whose bytes come 60 ms apart, in three writes, is an arrow, and Esc
# still ends the launcher. The Esc delay is the test's (600 ms), so that a
# loaded machine that delays a write by tens of milliseconds cannot split it.
case_split_arrow() {
    make_games
    start_kaldro 80 25 ESCDELAY=600
    wait_for_main_menu
    raw_bytes 1b
    sleep 0.06
    raw_bytes 5b
    sleep 0.06
    raw_bytes 42
    wait_for_current "$(caption_at 1)"
    [ -s "$EXIT_FILE" ] && fail "the split arrow ended kaldro"
    keys Escape
    expect_exit 0
}

# ESCDELAY is honoured: with three seconds, bytes 400 ms apart (four times
# the default delay) are still one key.
case_escdelay() {
    make_games
    start_kaldro 80 25 ESCDELAY=3000
    wait_for_main_menu
    raw_bytes 1b
    sleep 0.4
    raw_bytes 5b 42
    wait_for_current "$(caption_at 1)"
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
    # Each main-menu button takes three allocations (the button, its caption
    # and its hint): the Wing Commander submenu's comes nine after theirs.
    local at submenu=$((9 + 3 * (QUIT_INDEX + 1)))
    need_game "Wing Commander 1-2"
    for at in 3 4 20 "$submenu"; do
        run_in_shell "clear; echo before-$at; KALDRO_FAIL_ALLOCATION=$at \"\$k\"; echo \"EXIT-$at=\$?\""
        if [ "$at" = "$submenu" ]; then
            wait_for_main_menu
            press_down_to_game "Wing Commander 1-2"
            keys Enter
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
    batch+=(Enter Escape Up)  # the second game's submenu (Wing Commander's), back, up to the first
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
