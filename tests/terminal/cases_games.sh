# Terminal test cases: games started, under DOSBox and directly, and why one
# could not start; games that stay, their descriptors and the DOSBox log.
# Sourced by terminal_test.sh, which sets up the case and runs it.

# --- DOS games under DOSBox, and why a game could not start -----------------

# A DOS program runs under the dosbox on PATH, whose output goes to the log,
# through KEXEC.COM from the dos build, which finds the program's name and
# its exact tail in a folder of its own mounted as Y:. A kaldro without
# KEXEC.COM starts nothing (DOSBox's shell would change the tail), and its
# line below " Error executing" says where it looked.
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
    keen_under_stand_in "$alone" refused
    local work
    work=$(cd "$WORK" && pwd -P)
    local line="kaldro: KEXEC.COM, which starts a DOS game in DOSBox with its exact command line, is missing \
(looked for $work/lib/kaldro/KEXEC.COM, $work/alone/dos/KEXEC.COM or $work/dos/KEXEC.COM); it is built and \
installed with kaldro when the compiler can make DOS programs"
    grep -qxF "$line" <<<"$(screen -J -S -)" || fail "no line says: $line"
    [ ! -e "$RAN/dosbox" ] || fail "a kaldro without KEXEC.COM started DOSBox"
}

KEEN_RUNS=0
# keen_under_stand_in KALDRO [refused]: Commander Keen 5 at level 7 run by
# that kaldro; the stand-in's arguments, one a line, in DOSBOX_ARGS; with
# "refused", the launcher is expected not to start it.
keen_under_stand_in() {
    rm -f "$EXIT_FILE" "$RAN/dosbox" "$WORK/state/kaldro/dosbox.log"
    # A session of its own for each run: the last one's pane stays.
    PANE=kaldro-$((++KEEN_RUNS))
    start_pane 80 25 env TERM=xterm-256color PATH="$WORK/bin:$PATH" XDG_STATE_HOME="$WORK/state" \
        SDL_VIDEODRIVER=dummy sh -c 'cd "$1" && "$2"; echo "EXIT=$?" > "$3"' sh "$GAMES" "$1" "$EXIT_FILE"
    wait_for_main_menu
    press_down_to_game "Commander Keen 4-6"
    keys Enter
    wait_for " COMMANDER KEEN 4-6 "
    press_down_to_choice "Commander Keen 4-6" "Commander Keen 5"
    keys Enter
    wait_for " COMMANDER KEEN 5 "
    keys 7
    wait_for "[ 7  ]"
    keys Enter
    expect_exit 0
    [ "${2:-}" = refused ] && return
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
# The dos build is KALDRO_DOS_BUILD, or the one beside kaldro's build folder.
case_dosbox_exact_tail() {
    local build=${KALDRO_DOS_BUILD:-$(dirname "$KALDRO_BINARY")/../dos}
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
    start_prince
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
    start_shell
    run_in_shell "cd $(printf %q "$GAMES") && k=$(printf %q "$KALDRO")"
    local cause head mode settings line
    for cause in "${causes[@]}"; do
        IFS='|' read -r head mode settings line <<<"$cause"
        printf '%s\n' "$head" >"$GAMES/PRINCE.EXE"
        chmod "$mode" "$GAMES/PRINCE.EXE"
        rm -f "$RAN/dosbox"
        run_in_shell "clear; env $settings \"\$k\"; echo \"EXIT=\$?\""
        start_prince
        wait_for_line '^EXIT=0$'
        grep -A1 -xF " Error executing PRINCE.EXE" <<<"$(screen -J)" | tail -n +2 | grep -qxF "kaldro: $line" ||
            fail "no line below \" Error executing PRINCE.EXE\" says: kaldro: $line"
        [[ $settings == *DISPLAY* && -e $RAN/dosbox ]] && fail "DOSBox was started without a display"
    done
    # A file that cannot be read is one the launcher's own test cannot open:
    # the message box says it is not found and nothing runs. Root reads every
    # file, whatever its mode, so there the game starts.
    printf 'MZ\n' >"$GAMES/PRINCE.EXE"
    chmod 200 "$GAMES/PRINCE.EXE"
    rm -f "$RAN/dosbox"
    run_in_shell "clear; env $shown \"\$k\"; echo \"EXIT=\$?\""
    wait_for_main_menu
    press_down_to_game "Prince Of Persia 1"
    keys Enter
    if [ "$(id -u)" -ne 0 ]; then
        wait_for "Не мога да намеря PRINCE.EXE"
        keys Enter
        wait_for_main_menu "Prince Of Persia 1"
        keys Escape
        wait_for_line '^EXIT=0$'
        [ ! -e "$RAN/dosbox" ] || fail "a game that cannot be read was started"
    else
        wait_for "Специални клавиши"
        keys x
        wait_for_line '^EXIT=0$'
        [ -e "$RAN/dosbox" ] || fail "root's readable game was not started"
    fi
}

# A game that DOS does not find when it is to run (Down Rider, tested for as
# DR.COM and run as DR.EXE): without DR.EXE, or with two files named so apart
# from case, the line below " Error executing DR.EXE" says which; twins of a
# file that is tested get the same line as the launcher ends.
case_missing_at_run() {
    need_game "Down Rider"
    make_games
    start_shell
    run_in_shell "cd $(printf %q "$GAMES") && k=$(printf %q "$KALDRO")"
    local row names line name
    for row in "|no file DR.EXE in the games folder" \
        "dr.exe Dr.exe|several files in the games folder are named DR.EXE apart from case; rename all but one"; do
        IFS='|' read -r names line <<<"$row"
        rm -f "$GAMES"/[dD][rR].[eE][xX][eE]
        for name in $names; do cp "$GAMES/DR.COM" "$GAMES/$name"; done
        run_in_shell "clear; \"\$k\"; echo \"EXIT=\$?\""
        wait_for_main_menu
        press_down_to_game "Down Rider"
        keys Enter
        wait_for " DAWN RIDER "
        keys 3 Enter
        wait_for_line '^EXIT=0$'
        grep -A1 -xF " Error executing DR.EXE" <<<"$(screen -J)" | tail -n +2 | grep -qxF "kaldro: $line" ||
            fail "no line below \" Error executing DR.EXE\" says: kaldro: $line"
    done
    # Twins of a file that the launcher opens to test it: the message box says
    # it is not found, and as the launcher ends a line says why.
    rm -f "$GAMES/PRINCE.EXE"
    for name in prince.exe Prince.Exe; do cp "$GAMES/KEEN4.EXE" "$GAMES/$name"; done
    run_in_shell "clear; \"\$k\"; echo \"EXIT=\$?\""
    wait_for_main_menu
    keys Enter
    wait_for "Не мога да намеря PRINCE.EXE"
    keys Enter
    wait_for_main_menu
    keys Escape
    wait_for_line '^EXIT=0$'
    line="several files in the games folder are named PRINCE.EXE apart from case; rename all but one"
    grep -A1 "Thank you for using KALDRO" <<<"$(screen -J)" | tail -n +2 | grep -qxF "kaldro: $line" ||
        fail "no line below the farewell says: kaldro: $line"
    expect_nothing_ran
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

# new_round: a fresh tmux server and no record of the last kaldro, for a case
# that starts kaldro more than once.
new_round() {
    t kill-server >/dev/null 2>&1
    rm -f "$EXIT_FILE" "$WORK/game.pid"
}

# However kaldro ends while a DOS game runs (an ending signal passed on to
# DOSBox, or the terminal closed), the folder it made for DOSBox in TMPDIR
# is gone and DOSBox's output is kept in the log.
case_dos_game_ended() {
    make_games
    local kexec
    kexec=$(dirname "$KALDRO_BINARY")/../dos/KEXEC.COM
    if [ ! -f "$kexec" ]; then
        [ -z "${CI:-}" ] || fail "no KEXEC.COM beside kaldro's build, and CI is meant to build it"
        echo "no KEXEC.COM beside kaldro's build (the dos build); skipping"
        exit 77
    fi
    printf 'MZ\x90\x00stand-in DOS program\n' >"$GAMES/PRINCE.EXE"
    mkdir -p "$WORK/bin" "$WORK/tmp"
    sleeping_stand_in "$WORK/bin/dosbox"
    local how game kaldro left
    for how in TERM HUP USR1 ALRM PIPE RTMIN hang-up; do
        new_round
        rm -f "$WORK/state/kaldro/dosbox.log"
        start_kaldro 80 25 PATH="$WORK/bin:$PATH" XDG_STATE_HOME="$WORK/state" SDL_VIDEODRIVER=dummy TMPDIR="$WORK/tmp"
        start_prince
        game=$(game_pid)
        kaldro=$(awk '/^PPid:/ {print $2}' "/proc/$game/status")
        [ -n "$(ls "$WORK/tmp")" ] || fail "$how: no folder for DOSBox in TMPDIR while the game runs"
        if [ "$how" = hang-up ]; then
            t kill-pane -t "$PANE"
        else
            kill -s "$how" "$kaldro" || fail "could not send SIG$how"
        fi
        poll eval '! kill -0 "$kaldro" 2>/dev/null' || fail "$how: kaldro did not end"
        left=$(ls "$WORK/tmp")
        [ -z "$left" ] || fail "$how: left behind in TMPDIR: $left"
        [ "$(ls -A "$WORK/state/kaldro")" = dosbox.log ] || fail "$how: the log's folder holds: $(ls -A "$WORK/state/kaldro")"
    done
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
# goes nowhere); a file of the user's own is started afresh. Only root can
# give a file to another user: without it that one kind is skipped.
case_dosbox_log_kinds() {
    make_games
    printf 'MZ\x90\x00stand-in DOS program\n' >"$GAMES/PRINCE.EXE"
    mkdir -p "$WORK/bin" "$WORK/state/kaldro"
    printf '#!/bin/sh\necho dosbox-stand-in-output\n' >"$WORK/bin/dosbox"
    chmod +x "$WORK/bin/dosbox"
    local log=$WORK/state/kaldro/dosbox.log victim=$WORK/victim kind
    local kinds=(link fifo foreign own)
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipping the log of another user's: only root can make one here"
        kinds=(link fifo own)
    fi
    for kind in "${kinds[@]}"; do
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
