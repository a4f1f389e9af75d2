#!/usr/bin/env bash
# Inside a fresh Debian root where the kaldro package has just been
# installed with apt-get (scripts/test-package runs it there): the version,
# the man page, the launcher in tmux on the installed demo folder up to a
# stand-in game that shows its exact command line, and a purge that leaves
# no file of the package behind.
set -euo pipefail
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

version=$(dpkg-query -W -f='${Version}' kaldro)
[ "$(kaldro --version)" = "kaldro $version" ] || fail "kaldro --version says '$(kaldro --version)', the package $version"
echo "passed: kaldro --version says kaldro $version"

warnings=$(MANWIDTH=80 man --warnings kaldro 2>&1 >/tmp/kaldro.man) || fail "man kaldro failed: $warnings"
[ -z "$warnings" ] || fail "man --warnings kaldro reports: $warnings"
grep -q '^SYNOPSIS' /tmp/kaldro.man || fail "the man page renders without a SYNOPSIS"
echo "passed: the man page renders without warnings"

# The launcher in an 80x25 tmux pane.
t() { tmux -u -L package -f /dev/null "$@"; }
# A tmux server left running would keep the root's terminals in use.
trap 't kill-server 2>/dev/null || true' EXIT
screen() { t capture-pane -p -J -t kaldro; }
wait_for() {
    for _ in $(seq 100); do
        grep -qF -- "$1" <<<"$(screen)" && return
        sleep 0.1
    done
    screen >&2
    fail "the screen never showed: $1"
}
t set-option -g default-terminal screen \; set-option -g remain-on-exit on \; \
    new-session -d -s kaldro -x 80 -y 25 'kaldro /usr/share/kaldro/demo; echo "EXIT=$?"'
wait_for "Prince Of Persia 1"
t send-keys -t kaldro Enter
wait_for "PRINCE OF PERSIA"
t send-keys -t kaldro x
wait_for "PRINCE.EXE stand-in: started with ZULBRAN"
grep -qxF "  [ZULBRAN]" <<<"$(screen)" || fail "the stand-in did not get exactly ZULBRAN"
t send-keys -t kaldro Enter
wait_for "EXIT=0"
t kill-server
echo "passed: kaldro in tmux showed the main menu and ran PRINCE.EXE with ZULBRAN"

files=$(dpkg-query -L kaldro | while read -r path; do [ -d "$path" ] || echo "$path"; done)
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q kaldro >/dev/null
left=""
for path in $files /usr/lib/kaldro /usr/share/kaldro /usr/share/doc/kaldro; do
    [ ! -e "$path" ] || left+=" $path"
done
[ -z "$left" ] || fail "apt-get purge kaldro left:$left"
! dpkg-query -W kaldro >/dev/null 2>&1 || fail "dpkg still knows kaldro after the purge"
echo "passed: apt-get purge kaldro left no file of it"
