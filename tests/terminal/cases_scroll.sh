# Terminal test cases: a menu file of fifty games, one of them with a
# submenu of twenty choices, moved through with the arrows, Home, End, PgUp
# and PgDn, and a game far down the list started with its exact arguments.
# Sourced by terminal_test.sh, which sets up the case and runs it.

# write_fifty_games: KALDRO.INI with "Game 01" to "Game 50", each running a
# stand-in of the games folder with arguments of its own; Game 48 has a
# submenu of "Choice 01" to "Choice 20".
write_fifty_games() {
    local i c n
    : >"$GAMES/KALDRO.INI"
    for ((i = 1; i <= 50; i++)); do
        printf -v n '%02d' "$i"
        printf '[game]\ncaption = Game %s\nhint = stand-in %s\nrun = %s\ntail = " -game %s"\n' \
            "$n" "$n" "${GAME_FILES[i % ${#GAME_FILES[@]}]}" "$n" >>"$GAMES/KALDRO.INI"
        if ((i == 48)); then
            printf 'menu = " TWENTY "\n' >>"$GAMES/KALDRO.INI"
            for ((c = 1; c <= 20; c++)); do
                printf '[choice]\ncaption = Choice %02d\ntail = " -game 48 -choice %02d"\n' "$c" "$c" \
                    >>"$GAMES/KALDRO.INI"
            done
        fi
    done
}

# shows_view CURRENT FIRST LAST MARKS: the current button is CURRENT, the
# list shows FIRST and LAST and neither the one before FIRST nor the one
# after LAST (captions "Game NN" or "Choice NN", "-" for none), and MARKS
# says which marks show: "", "up", "down" or "up down".
shows_view() {
    local text current=$1 first=$2 last=$3 marks=$4 word before after
    text=$(screen)
    grep -qE -- "►[[:space:]]*$current[[:space:]]*◄" <<<"$text" || return 1
    word=${first% *}
    before=$((10#${first#* } - 1))
    after=$((10#${last#* } + 1))
    grep -qF -- "$first " <<<"$text" && grep -qF -- "$last " <<<"$text" || return 1
    ! grep -qF -- "$(printf '%s %02d ' "$word" "$before")" <<<"$text" || return 1
    ! grep -qF -- "$(printf '%s %02d ' "$word" "$after")" <<<"$text" || return 1
    [ "$(grep -c '▲' <<<"$text")" = "$([[ $marks == *up* ]] && echo 1 || echo 0)" ] || return 1
    [ "$(grep -c '▼' <<<"$text")" = "$([[ $marks == *down* ]] && echo 1 || echo 0)" ]
}

# press KEY CURRENT FIRST LAST MARKS: KEY, then the view that shows_view says.
press() {
    local key=$1
    shift
    keys "$key"
    poll shows_view "$@" || fail "after $key: not the view $* (current, first, last shown, marks)"
}

case_fifty_games_scroll() {
    make_games
    write_fifty_games
    start_kaldro
    wait_for " Главно меню "
    poll shows_view "Game 01" "Game 01" "Game 07" "down" || fail "the main menu's first view"
    press NPage "Game 08" "Game 02" "Game 08" "up down"
    press NPage "Game 15" "Game 09" "Game 15" "up down"
    press Down "Game 16" "Game 10" "Game 16" "up down"
    press End "Quit" "Game 10" "Game 16" "up down"  # Quit shows whatever the view
    press PPage "Game 44" "Game 38" "Game 44" "up down"
    press Home "Game 01" "Game 01" "Game 07" "down"
    press PPage "Game 01" "Game 01" "Game 07" "down"
    press Up "Quit" "Game 01" "Game 07" "down"
    press Up "Game 50" "Game 44" "Game 50" "up"
    press Up "Game 49" "Game 44" "Game 50" "up"
    press Up "Game 48" "Game 44" "Game 50" "up"
    # The submenu of twenty, left with Esc: the main menu as it was left.
    keys Enter
    wait_for " TWENTY "
    poll shows_view "Choice 01" "Choice 01" "Choice 07" "down" || fail "the submenu's first view"
    press NPage "Choice 08" "Choice 02" "Choice 08" "up down"
    press End "Quit" "Choice 02" "Choice 08" "up down"
    press Escape "Game 48" "Game 44" "Game 50" "up"
    expect_nothing_ran
    # Again, and Choice 19 far down the list.
    keys Enter
    wait_for " TWENTY "
    poll shows_view "Choice 01" "Choice 01" "Choice 07" "down" || fail "the submenu's first view, again"
    press End "Quit" "Choice 01" "Choice 07" "down"
    press Up "Choice 20" "Choice 14" "Choice 20" "up"
    press Up "Choice 19" "Choice 14" "Choice 20" "up"
    keys Enter
    expect_ran "${GAME_FILES[48 % ${#GAME_FILES[@]}]}" -game 48 -choice 19
    expect_exit 0
}
