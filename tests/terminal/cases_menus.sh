# Terminal test cases: the launcher's menus, dialogs and notices as the
# terminal shows them, kinds of terminal, its size, the command line.
# Sourced by terminal_test.sh, which sets up the case and runs it.

# --- the menus, the dialogs and the terminal ----------------------------------


case_main_menu() {
    make_games
    start_kaldro
    wait_for_main_menu
    local text
    text=$(screen)
    local line
    for line in "KALDRO by The Zorvathel" " Главно меню " "${GAME_CAPTIONS[@]:0:MAIN_MENU_SHOWN}" "Quit" \
        "Изход от KALDRO"; do
        grep -qF -- "$line" <<<"$text" || fail "does not show: $line"
    done
    # Each hint as often as the games shown that have it.
    local hint shown games
    while read -r games hint; do
        shown=$(grep -cF -- "$hint" <<<"$text")
        [ "$shown" -eq "$games" ] || fail "\"$hint\" shows $shown times, not for each of its $games games"
    done < <(printf '%s\n' "${GAME_HINTS[@]:0:MAIN_MENU_SHOWN}" | sort | uniq -c)
    # The title on the title window's one row, framed, centred on the screen.
    grep -qE '^ {10}│ {19}KALDRO by The Zorvathel {17}│$' <<<"$text" || fail "the title line is not framed and centred"

    # Colours: 16-colour SGR codes, as tmux writes them back.
    local esc=$'\e' coloured
    coloured=$(screen -e)
    for hint in "${GAME_HINTS[@]:0:MAIN_MENU_SHOWN}" "Изход от KALDRO"; do
        grep -qF -- "$esc[93m$hint" <<<"$coloured" || fail "the hint \"$hint\" is not yellow"
    done
    grep -qF -- "$esc[93mKALDRO by The Zorvathel" <<<"$coloured" || fail "the title is not yellow"
    grep -qE -- "$esc\[34m$esc\[107m► +$(caption_at 0) +◄" <<<"$coloured" ||
        fail "the current button is not blue on white"
    grep -qE -- "$esc\[30m$esc\[47m +$(caption_at 1) + " <<<"$coloured" ||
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
    for line in "${GAME_HINTS[@]:0:MAIN_MENU_SHOWN}"; do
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
    press_down_to_game "Wing Commander 1-2"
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
# Terminals without colours or an alternate screen (the monochrome adapter).
case_term_vt100() { terminal_type_case vt100 no-color; }
case_term_vt102() { terminal_type_case vt102 no-color; }

# Terminal descriptions of kinds the installed ones do not cover, compiled
# with tic into a folder of the case's own: direct colour (the colours as
# RGB, the VGA's, not palette numbers read as near-black blues); no
# alternate screen and no clear (the menu is not left on the screen, with ed
# or, without it, scrolled away), or one without rmcup to leave it (taken
# for none); an sgr0 longer than a few hundred bytes and a cnorm longer than
# 4 KiB (SIGTERM still leaves the alternate screen and shows the cursor); a
# hardcopy terminal (said so).
case_terminal_descriptions() {
    make_games
    local direct='%?%p1%{8}%<%t%p1%d%e8:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m'
    local long_sgr0='\E(B\E[m' long_cnorm='\E[?12l\E[?25h' i
    for ((i = 0; i < 100; i++)); do long_sgr0+='\E[0m'; done
    for ((i = 0; i < 1300; i++)); do long_cnorm+='\E[0m'; done
    cat >"$WORK/kaldro.ti" <<END
kaldro-direct|direct colour,
	RGB, colors#0x1000000, pairs#0x10000,
	setab=\E[4$direct, setaf=\E[3$direct,
	use=xterm-256color,
kaldro-bare|no alternate screen and no clear,
	smcup@, rmcup@, clear@, use=xterm-256color,
kaldro-barer|no alternate screen, no clear and no ed,
	smcup@, rmcup@, clear@, ed@, use=xterm-256color,
kaldro-no-rmcup|an alternate screen that cannot be left,
	rmcup@, use=xterm-256color,
kaldro-long-sgr0|a long sgr0,
	sgr0=$long_sgr0, use=xterm-256color,
kaldro-long-cnorm|a cnorm longer than 4 KiB,
	cnorm=$long_cnorm, use=xterm-256color,
kaldro-paper|hardcopy,
	hc, cols#80, bel=^G, cr=\r,
END
    tic -x -o "$WORK/terminfo" "$WORK/kaldro.ti" >/dev/null 2>&1 || fail "tic could not compile the descriptions"
    local esc=$'\e' term
    start_kaldro 80 25 TERMINFO="$WORK/terminfo" TERM=kaldro-direct
    wait_for_main_menu
    grep -qF -- "$esc[38;2;255;255;255m$esc[48;2;85;85;255m╔" <<<"$(screen -e)" ||
        fail "direct colour: the main menu's frame is not white on light blue in RGB"
    grep -qF -- "$esc[38;2;255;255;85mKALDRO by The Zorvathel" <<<"$(screen -e)" ||
        fail "direct colour: the title is not yellow in RGB"
    keys Escape
    expect_exit 0
    for term in kaldro-bare kaldro-barer kaldro-no-rmcup; do
        new_round
        start_kaldro 80 25 TERMINFO="$WORK/terminfo" TERM=$term
        wait_for_main_menu
        keys Escape
        expect_exit 0
        wait_for "Thank you for using KALDRO"
        expect_screen_lacks "Главно меню"
        expect_screen_lacks "│                   KALDRO by The Zorvathel"
        [ "$(t display-message -p -t "$PANE" '#{alternate_on}')" = 0 ] || fail "$term: left in the alternate screen"
    done
    for term in kaldro-long-sgr0 kaldro-long-cnorm; do
        # A session of its own, whose pane stays alive to be read after kaldro.
        new_round
        PANE=kaldro-$term
        start_pane 80 25 env TERM=$term TERMINFO="$WORK/terminfo" \
            sh -c 'cd "$1" && "$2" & echo $! > "$4"; wait $!; echo "EXIT=$?" > "$3"; exec sleep 30' \
            sh "$GAMES" "$KALDRO" "$EXIT_FILE" "$WORK/kaldro.pid"
        wait_for_main_menu
        kill -TERM "$(cat "$WORK/kaldro.pid")"
        expect_exit 143
        [ "$(t display-message -p -t "$PANE" '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
            fail "$term: after SIGTERM the alternate screen and the cursor are $(t display-message -p -t "$PANE" '#{alternate_on} #{cursor_flag}')"
    done
    PANE=kaldro
    new_round
    start_shell
    run_in_shell "TERMINFO=$WORK/terminfo TERM=kaldro-paper $(printf %q "$KALDRO"); echo EXIT=\$?"
    wait_for_line '^EXIT=1$'
    grep -qF 'kaldro: the terminal type "kaldro-paper" (TERM) is a hardcopy terminal'"'"'s' <<<"$(screen -J)" ||
        fail "a hardcopy terminal is not said to be one"
}

# A window of 2500x1000 with 200 MB of address space: the launcher draws
# 80x25 and needs no memory for the rest, so the menu comes and works.
# (AddressSanitizer reserves terabytes of address space for its shadow and
# keeps freed memory resident: in the sanitizer build, whose test preset
# sets ASAN_OPTIONS, neither is checked; the menu still has to come.)
case_huge_window() {
    make_games
    local limit="ulimit -v 200000;"
    [ -z "${ASAN_OPTIONS:-}" ] || limit=""
    start_pane 2500 1000 env TERM=xterm-256color \
        sh -c "$limit"' cd "$1" && "$2" & echo $! > "$4"; wait $!; echo "EXIT=$?" > "$3"' \
        sh "$GAMES" "$KALDRO" "$EXIT_FILE" "$WORK/kaldro.pid"
    wait_for_main_menu
    local rss
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$(cat "$WORK/kaldro.pid")/status")
    echo "resident in a 2500x1000 window: $rss kB"
    [ -n "${ASAN_OPTIONS:-}" ] || ((rss < 65536)) || fail "kaldro takes $rss kB resident in a 2500x1000 window"
    press_down_to "$(caption_at 1)" 1
    keys Escape
    expect_exit 0
}

# Prince Of Persia: the key list, any key, then the cheat word alone.
case_prince_cheat_word() {
    make_games
    start_kaldro
    wait_for_main_menu
    press_down_to_game "Prince Of Persia 1"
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
    press_down_to_game "Wing Commander 1-2"
    keys Enter
    wait_for " WING COMMANDER "
    wait_for_current "Wing Commander 1"
    press_down_to_choice "Wing Commander 1-2" "Wing Commander 2"
    keys Enter
    expect_ran WC2.EXE Pelmor -k
    expect_exit 0
}

# Commander Keen 5: the level dialog takes the digit and gives the level.
case_keen_level_dialog() {
    make_games
    start_kaldro
    wait_for_main_menu
    press_down_to_game "Commander Keen 4-6"
    keys Enter
    wait_for " COMMANDER KEEN 4-6 "
    wait_for_current "Commander Keen 4"
    press_down_to_choice "Commander Keen 4-6" "Commander Keen 5"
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
    press_down_to_game "Doom 1-2"
    keys Enter
    wait_for " DOOM 1-2 "
    press_down_to_choice "Doom 1-2" "Doom 1"
    keys Enter
    wait_for " DOOM 1 "
    wait_for_current "Knee - Deep in the Dead"
    press_down_to_choice "Doom 1" "Inferno"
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
    press_down_to_game "Wing Commander 1-2"
    keys Enter
    wait_for " WING COMMANDER "
    press_down_to_choice "Wing Commander 1-2" "Wing Commander 2"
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
    # A short command line, so that it stays on one row, typed after the
    # prompt has shown.
    run_in_shell "cd $(printf %q "$GAMES") && k=$(printf %q "$KALDRO") && echo ready-\$((1 + 2))"
    wait_for_prompt '^ready-3$'
    run_in_shell '"$k"; echo "EXIT=$?"'
    wait_for_main_menu
    expect_screen_lacks "before-kaldro-marker"
    if [ "$how" = button ]; then
        press_down_to "Quit" "$QUIT_INDEX"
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
# when the launcher ends and when a game starts, so only what follows stays,
# in the terminal's own colours.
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
    start_prince
    wait_for_line '^EXIT=0$'
    wait_for "prince-stand-in-ran ZULBRAN"
    expect_screen_lacks "Специални клавиши"
    expect_screen_lacks "PRINCE OF PERSIA"
    # The game's first line comes out plainly, not in the launcher's last colours.
    local shown
    shown=$(screen -e | grep -F "prince-stand-in-ran ZULBRAN")
    [ "$shown" = "prince-stand-in-ran ZULBRAN" ] || fail "the game's line comes out as: $(cat -A <<<"$shown")"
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
    press_down_to "$(caption_at 1)" 1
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
    press_down_to_game "Wing Commander 1-2"
    keys Enter
    wait_for " WING COMMANDER "
    keys Escape
    wait_for_main_menu "Wing Commander 1-2"
    keys Escape
    expect_exit 0
}

# A paste of 2,003 Down presses at once: every one reaches the main menu, in
# order, so the highlight ends 2,003 buttons on, round the menu (three down
# with eight buttons; the BIOS buffer alone holds 15 keys, which would leave
# it on the last).
case_paste() {
    make_games
    start_kaldro
    wait_for_main_menu
    local downs=()
    for ((i = 0; i < 2003; i++)); do downs+=(Down); done
    keys "${downs[@]}"
    local buttons=$((QUIT_INDEX + 1)) last
    last=${GAME_CAPTIONS[2003 % buttons]:-Quit}
    wait_for_current "$last"
    sleep 0.3  # and no further: the keys are all used up
    wait_for_current "$last"
    keys Escape
    expect_exit 0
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
    press_down_to_game "Prince Of Persia 1"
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

# The bytes kaldro writes to the terminal, read through pipe-pane: the main
# menu's first frame and the seven Downs from its first button to its last,
# at 256 and at 8 colours. They are exact: a drawing that writes more than
# these fails here (after one that writes less, lower them to its counts).
output_bytes() {
    local term=$1 frame_limit=$2 downs_limit=$3 out=$WORK/output-$1
    : >"$out"
    # The pane waits for Enter with echo off (noted in $out.ready), so that
    # the pipe is in place before kaldro writes and the Enter adds nothing.
    start_pane 80 25 env TERM="$term" \
        sh -c 'stty -echo && : >"$3" && read -r _ && cd "$1" && exec "$2"' sh "$GAMES" "$KALDRO" "$out.ready"
    t pipe-pane -o -t "$PANE" "cat >> '$out'" || fail "tmux could not pipe the pane"
    poll test -e "$out.ready" || fail "the pane never got ready"
    keys Enter
    wait_for_main_menu
    output_quiet "$out"
    local frame downs caption
    frame=$(stat -c %s "$out")
    for caption in "${GAME_CAPTIONS[@]:1}" Quit; do
        keys Down
        wait_for_current "$caption"
        output_quiet "$out"
    done
    downs=$(($(stat -c %s "$out") - frame))
    echo "$term: first frame $frame bytes (at most $frame_limit), seven Downs $downs (at most $downs_limit)"
    ((frame <= frame_limit)) || fail "$term: the first frame takes $frame bytes, more than $frame_limit"
    ((downs <= downs_limit)) || fail "$term: seven Downs take $downs bytes, more than $downs_limit"
}

# output_quiet FILE: FILE has not grown for 150 ms.
output_quiet() {
    local last=-1 size same=0 tries=$((TIMEOUT_S * 50))
    while ((tries-- > 0)); do
        size=$(stat -c %s "$1")
        if ((size == last)); then
            ((++same >= 8)) && return 0
        else
            same=0
            last=$size
        fi
        sleep 0.02
    done
    fail "the output never fell quiet"
}

case_output_bytes() {
    make_games
    output_bytes xterm-256color 2801 570
    new_round
    output_bytes xterm 2875 566
}
