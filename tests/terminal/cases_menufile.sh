# Terminal test cases: a menu file beside the games with a Linux program of
# its own, Debian's chocolate-doom with freedoom, warped to the map chosen.
# Sourced by terminal_test.sh, which sets up the case and runs it.

# The game's own output tells the map it started on ("startmap: 12"); an
# ending signal to kaldro is then passed on to the game, and both end.
case_menu_file_source_port() {
    local doom=/usr/games/chocolate-doom wad=/usr/share/games/doom/freedoom2.wad
    if [ ! -x "$doom" ] || [ ! -f "$wad" ]; then
        [ -z "${CI:-}" ] || fail "chocolate-doom or freedoom not installed, and CI is meant to install them"
        echo "skipped: chocolate-doom and freedoom are not installed (apt-get install chocolate-doom freedoom)"
        exit 77
    fi
    cat >"$GAMES/KALDRO.INI" <<'EOF_INI'
; A source port on the menu: Debian's chocolate-doom, looked for on PATH.
[game]
caption = Freedoom: Phase 2
hint = Карта по избор
linux = chocolate-doom
tail = -iwad freedoom2.wad -nosound -nomusic -warp %L
levels = 1 32
title = " FREEDOOM "
EOF_INI
    mkdir -p "$WORK/home"
    start_kaldro 80 25 HOME="$WORK/home" PATH="/usr/games:$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    wait_for "Freedoom: Phase 2"
    keys Enter
    wait_for "FREEDOOM"
    keys 1 2 Enter
    wait_for "startmap: 12"
    local shell kaldro
    shell=$(t display-message -p -t "$PANE" '#{pane_pid}')
    kaldro=$(ps -o pid= --ppid "$shell" | tr -d ' ')
    [ -n "$kaldro" ] || fail "kaldro is not running under the pane's shell"
    kill -TERM "$kaldro"
    poll test -s "$EXIT_FILE" || fail "kaldro did not end after SIGTERM"
}
