# Terminal test cases: signals and a terminal that goes away, at the menu and
# while a game runs, and the terminal's modes given back.
# Sourced by terminal_test.sh, which sets up the case and runs it.

# --- a terminal that goes away, SIGTERM -------------------------------------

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

stopped_lines() { grep -cE '^\[1\]\+ +Stopped' <<<"$(screen)"; }

# Stopped while the menu waits (SIGTSTP, SIGTTIN or SIGTTOU sent with kill;
# or SIGSTOP, which cannot be caught; Ctrl-Z is a key there) and continued
# with fg in bash, which puts its own tty settings back when a job stops: on
# the three the shell gets the terminal back while kaldro is stopped, the
# second time as the first, and after fg the menu is repainted in the
# alternate screen and reads keys one by one again. Continued in the
# background with bg, kaldro stops before it draws, as a job in the
# background that sets the terminal does.
case_stop_menu() {
    make_games
    start_job_shell bash
    local how time
    for how in TSTP TTIN TTOU STOP; do
        run_kaldro_job direct
        for time in first second; do
            kill -s "$how" "$(cat "$WORK/kaldro.pid")"
            poll eval '[ "$(awk '\''/^State:/ {print $2}'\'' "/proc/$(cat "$WORK/kaldro.pid")/status")" = T ]' ||
                fail "$how the $time time: kaldro did not stop"
            if [ "$how" != STOP ]; then  # SIGSTOP stops before anything can be given back
                expect_terminal_given_back "$how at the menu, the $time time"
                expect_screen_lacks " Главно меню "
            fi
            poll test "$(stopped_lines)" = "$([ "$time" = first ] && echo 1 || echo 2)" ||
                fail "$how the $time time: no line of the shell's says the job stopped"
            if [ "$how" = TSTP ] && [ "$time" = second ]; then
                run_in_shell bg
                sleep 0.1
                poll eval '[ "$(awk '\''/^State:/ {print $2}'\'' "/proc/$(cat "$WORK/kaldro.pid")/status")" = T ]' ||
                    fail "$how, bg: kaldro went on in the background"
                sleep 0.2  # time for a wrong launcher to draw
                expect_screen_lacks " Главно меню "
                expect_terminal_given_back "$how, bg"
            fi
            run_in_shell fg
            wait_for_main_menu
            [ "$(pane_modes | cut -d' ' -f1)" = 1 ] || fail "$how, fg: not back in the alternate screen"
            [ "$how" = STOP ] && break
        done
        keys Down
        wait_for_current "$(caption_at 1)"
        keys Escape
        expect_job_exit 0
        expect_terminal_given_back "$how, fg and Esc"
        # The shell's lines from while kaldro was stopped stay above the end.
        [ "$how" = STOP ] || wait_for_line '^\[1\]\+ +Stopped'
        wait_for "Thank you for using KALDRO"
    done
}

# Stops and continues that come close together, or often, or from anyone.
# Keys typed while kaldro was stopped (by SIGSTOP) are there after the
# continue, also through a storm of continues; another process that reads
# the terminal too takes keys, not the launcher's end. As a job of bash,
# while a game runs, SIGTSTP, SIGTTIN or SIGTTOU sent to kaldro alone does
# not stop it without the game.
case_stop_races() {
    make_games
    start_pane 80 25 env TERM=xterm-256color \
        sh -c 'cd "$1" && "$2" & echo $! > "$4"; wait $!; echo "EXIT=$?" > "$3"' \
        sh "$GAMES" "$KALDRO" "$EXIT_FILE" "$WORK/kaldro.pid"
    wait_for_main_menu
    local pid i
    pid=$(cat "$WORK/kaldro.pid")
    kaldro_state() { awk '/^State:/ {print $2}' "/proc/$pid/status"; }
    kill -STOP "$pid"
    poll test "$(kaldro_state)" = T || fail "SIGSTOP did not stop kaldro"
    keys Down Down
    sleep 0.2  # the keys wait in the terminal
    for ((i = 0; i < 100; i++)); do kill -CONT "$pid"; done
    wait_for_current "$(caption_at 2)"
    # A second reader of the terminal while keys come.
    timeout 2 cat "$(pane_tty)" >/dev/null &
    local reader=$!
    for ((i = 0; i < 100; i++)); do keys Up; done
    kill "$reader" 2>/dev/null
    wait "$reader" 2>/dev/null
    [ ! -s "$EXIT_FILE" ] || fail "kaldro ended while another process read the terminal: $(cat "$EXIT_FILE")"
    wait_for " Главно меню "  # on whichever button the keys it got left it
    keys Escape
    expect_exit 0

    new_round
    start_job_shell bash
    sleeping_stand_in "$GAMES/PRINCE.EXE"
    run_kaldro_job direct
    pid=$(cat "$WORK/kaldro.pid")
    start_prince
    local game how
    game=$(game_pid)
    for how in TSTP TTIN TTOU; do
        kill -s "$how" "$pid"
        sleep 0.1
        [ "$(kaldro_state)" != T ] || fail "SIG$how stopped kaldro alone while the game ran"
    done
    kill "$game"
    expect_job_exit 0
}

# start_in_own_group: kaldro in a process group of its own in the foreground
# of the pane, whose parent waits for it without job control (so no shell
# takes the terminal when it stops); its pid in $WORK/kaldro.pid. SIGTTIN
# and SIGTTOU have their default actions, which tmux's panes ignore.
start_in_own_group() {
    rm -f "$WORK/kaldro.pid"
    start_pane 80 25 env --default-signal=TTIN,TTOU TERM=xterm-256color PID_FILE="$WORK/kaldro.pid" EXIT_FILE="$EXIT_FILE" \
        sh -c 'cd "$1" && exec perl -MPOSIX -e '\''
        my $pid = fork // die;
        if ($pid == 0) {
            setpgid(0, 0) or die;
            my $ttou = POSIX::SigSet->new(SIGTTOU);
            sigprocmask(SIG_BLOCK, $ttou) or die;
            tcsetpgrp(0, getpgrp()) or die;
            sigprocmask(SIG_UNBLOCK, $ttou) or die;
            exec @ARGV or die;
        }
        open(my $out, ">", $ENV{PID_FILE}) or die; print $out "$pid\n"; close $out;
        waitpid($pid, 0);
        open($out, ">", $ENV{EXIT_FILE}) or die; print $out "EXIT=", $? >> 8, "\n"; close $out;
        '\'' "$2"' sh "$GAMES" "$KALDRO"
    wait_for_main_menu
    poll test -s "$WORK/kaldro.pid" || fail "no pid of kaldro's"
}

# stop_continue_pairs SIGNAL: 300 times SIGNAL and then SIGCONT to kaldro,
# 0 to 100 microseconds apart; after each pair kaldro must soon be running
# with the tty in its raw modes (no echo, no line editing), and after all
# of them in the alternate screen, moving in the menu.
stop_continue_pairs() {
    local pid tty
    pid=$(cat "$WORK/kaldro.pid")
    tty=$(pane_tty)
    perl -MPOSIX -MTime::HiRes=usleep,time -e '
        my ($pid, $tty, $signal) = @ARGV;
        sysopen(my $t, $tty, O_RDONLY | O_NOCTTY | O_NONBLOCK) or die "$tty: $!";
        my $termios = POSIX::Termios->new;
        sub state_of {
            open(my $f, "<", "/proc/$pid/status") or return "gone";
            while (<$f>) { return $1 if /^State:\s+(\S)/ }
            return "?";
        }
        sub raw { $termios->getattr(fileno $t) && !($termios->getlflag & (ICANON | ECHO)) }
        for my $i (0 .. 299) {
            my $gap = $i % 101;
            kill $signal, $pid;
            usleep($gap) if $gap;
            kill "CONT", $pid;
            usleep(3000);
            # The look that ends the wait decides: a second one could catch
            # the redraw after a continue, which leaves the modes and enters them.
            my ($until, $ok) = (time + 5, 0);
            until (($ok = state_of() ne "T" && raw()) || time > $until) { usleep(2000) }
            next if $ok;
            print "after SIG$signal and SIGCONT $gap microseconds apart (pair $i) kaldro was left ",
                state_of() eq "T" ? "stopped" : "with the tty cooked", "\n";
            kill "CONT", $pid;
            exit 1;
        }' "$pid" "$tty" "$1" >"$WORK/pairs" || fail "$(cat "$WORK/pairs")"
    poll test "$(pane_modes | cut -d' ' -f1)" = 1 || fail "after the SIG$1 pairs: not in the alternate screen"
    local before
    before=$(current_button)
    keys Down
    poll current_button_is_not "$before" || fail "after the SIG$1 pairs, Down did not move the highlight"
    keys Up
    wait_for_current "Prince Of Persia 1"
}

# lone_stop SIGNAL: SIGNAL alone to a kaldro whose stops the kernel discards
# (no shell controls its process group): the terminal is taken back at once,
# in the raw modes and the alternate screen, with the menu redrawn.
lone_stop() {
    local pid
    pid=$(cat "$WORK/kaldro.pid")
    t clear-history -t "$PANE"
    kill -s "$1" "$pid" || fail "could not send SIG$1"
    sleep 0.2
    [ "$(awk '/^State:/ {print $2}' "/proc/$pid/status")" != T ] || fail "SIG$1 stopped kaldro, which no shell controls"
    local settings
    settings=$(stty -a -F "$(pane_tty)")
    grep -qE '(^| )-icanon( |$)' <<<"$settings" && grep -qE '(^| )-echo( |$)' <<<"$settings" ||
        fail "after a lone SIG$1 the tty is cooked: $settings"
    [ "$(pane_modes | cut -d' ' -f1)" = 1 ] || fail "after a lone SIG$1: not in the alternate screen"
    wait_for_main_menu
}

# Stop and continue 0 to 100 microseconds apart, 300 times for each stop
# signal: in a process group of its own under a parent without job control,
# where each stop that is not discarded stops kaldro; under a shell without
# job control in a terminal of its own, and as that terminal's session
# leader (a terminal emulator, tmux or ssh running kaldro itself), where the
# kernel discards every stop and the terminal must be taken back at once.
# None leaves kaldro stopped or the tty cooked; there, a stop alone does not
# either.
case_stop_continue_pairs() {
    make_games
    local how setup
    start_in_own_group
    for how in TSTP TTIN TTOU; do stop_continue_pairs "$how"; done
    keys Escape
    expect_exit 0
    for setup in shell leader; do
        new_round
        rm -f "$WORK/kaldro.pid"
        # As a terminal emulator or ssh starts them: SIGTTIN and SIGTTOU not
        # ignored, as tmux's panes have them.
        if [ "$setup" = shell ]; then
            start_pane 80 25 env --default-signal=TTIN,TTOU TERM=xterm-256color \
                sh -c 'cd "$1" && "$2" & echo $! > "$3"; wait' sh "$GAMES" "$KALDRO" "$WORK/kaldro.pid"
        else
            start_pane 80 25 env --default-signal=TTIN,TTOU TERM=xterm-256color \
                sh -c 'cd "$1" && echo $$ > "$3" && exec "$2"' sh "$GAMES" "$KALDRO" "$WORK/kaldro.pid"
        fi
        wait_for_main_menu
        for how in TSTP TTIN TTOU; do
            lone_stop "$how"
            stop_continue_pairs "$how"
        done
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

# --- ending signals that a game drops -------------------------------------------

# need_real_dosbox: the dosbox package and the dos build's KEXEC.COM, or the
# case skips (fails under CI).
need_real_dosbox() {
    local build=${KALDRO_DOS_BUILD:-$(dirname "$KALDRO_BINARY")/../dos}
    if ! command -v dosbox >/dev/null 2>&1 || [ ! -f "$build/KEXEC.COM" ]; then
        [ -z "${CI:-}" ] || { echo "dosbox or the dos build is missing, and CI is meant to have them" >&2; exit 1; }
        echo "dosbox or the dos build is missing; skipping"
        exit 77
    fi
}

# pid_file_now FILE: waits, a few milliseconds at a time, for FILE to hold a
# pid, and prints it.
pid_file_now() {
    local tries=$((TIMEOUT_S * 200))
    while [ ! -s "$1" ] && ((tries-- > 0)); do sleep 0.005; done
    [ -s "$1" ] || fail "no pid in $1"
    cat "$1"
}

# A real DOSBox, headless, drops a SIGTERM or SIGHUP that comes during its
# start-up: sent to kaldro from 0 to 400 ms after DOSBox has started (a DOS
# game that waits for a key for ever), the signal still ends DOSBox and
# kaldro, and kaldro's exit status is that signal's. Passed on again, it
# ends DOSBox well before DOSBox would be killed (which on a loaded machine
# a DOSBox still starting may need: one round of them may take that long).
case_signal_dosbox_start() {
    need_real_dosbox
    make_games
    printf '\xb4\x00\xcd\x16\xc3' >"$GAMES/PRINCE.EXE"  # mov ah,0; int 16h; ret: waits for a key
    mkdir -p "$WORK/bin" "$WORK/home"
    cat >"$WORK/bin/dosbox" <<EOF
#!/bin/sh
echo \$\$ > "$WORK/.game.pid" && mv "$WORK/.game.pid" "$WORK/game.pid"
HOME="$WORK/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec "$(command -v dosbox)" "\$@"
EOF
    chmod +x "$WORK/bin/dosbox"
    local row name delay game kaldro started took slow=0
    for row in TERM:0 TERM:100 TERM:200 TERM:300 TERM:400 HUP:0 HUP:200; do
        name=${row%:*} delay=${row#*:}
        new_round
        start_kaldro 80 25 PATH="$WORK/bin:$PATH" XDG_STATE_HOME="$WORK/state" SDL_VIDEODRIVER=dummy
        start_prince
        game=$(pid_file_now "$WORK/game.pid")
        kaldro=$(awk '/^PPid:/ {print $2}' "/proc/$game/status")
        sleep "$(printf '0.%03d' "$delay")"
        started=$(date +%s%N)
        kill -s "$name" "$kaldro" || fail "could not send SIG$name"
        poll eval '! kill -0 "$kaldro" 2>/dev/null' ||
            { kill -KILL "$game"; fail "SIG$name $delay ms after DOSBox started: kaldro did not end"; }
        took=$((($(date +%s%N) - started) / 1000000))
        ! kill -0 "$game" 2>/dev/null || { kill -KILL "$game"; fail "SIG$name $delay ms after DOSBox started: DOSBox still runs"; }
        expect_exit $((128 + $(signal_number "$name")))
        echo "SIG$name $delay ms after DOSBox started: ended after $took ms"
        ((took < 5000)) || ((++slow < 2 && took < 12000)) ||
            fail "SIG$name $delay ms after DOSBox started: kaldro took $took ms to end"
    done
}

# A game that ignores SIGTERM is killed ten seconds after kaldro got it,
# and kaldro ends by SIGTERM.
case_signal_ignored_by_game() {
    make_games
    cat >"$GAMES/PRINCE.EXE" <<EOF
#!/bin/sh
trap '' TERM
echo \$\$ > "$WORK/.game.pid" && mv "$WORK/.game.pid" "$WORK/game.pid"
exec sleep 60
EOF
    chmod +x "$GAMES/PRINCE.EXE"
    start_kaldro
    start_prince
    local game kaldro started took
    game=$(game_pid)
    poll grep -qx sleep "/proc/$game/comm" || fail "the game did not become sleep"
    kaldro=$(awk '/^PPid:/ {print $2}' "/proc/$game/status")
    started=$(date +%s%N)
    kill -TERM "$kaldro"
    TIMEOUT_S=30 expect_exit 143
    took=$((($(date +%s%N) - started) / 1000000))
    ! kill -0 "$game" 2>/dev/null || { kill -KILL "$game"; fail "the game still runs"; }
    ((took >= 9500 && took < 15000)) || fail "the game was ended $took ms after SIGTERM, not after ten seconds"
}
