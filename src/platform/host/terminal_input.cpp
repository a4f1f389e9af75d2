// The terminal's input side: waiting for the terminal without waking up while
// nothing comes, the host's key queue in front of the emulated keyboard, the
// keys that leave at the size notice, and noticing a terminal that has gone.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include "platform/host/terminal.h"
#include <curses.h>  // last: it defines macros such as `clear` and `timeout`

// The BIOS type-ahead buffer holds 15 keys: one of its 16 slots stays free.
static const int BiosBufferKeys = 15;

// A pipe that a signal handler writes a byte into, so that a wait on the
// terminal, which also waits on the pipe, ends: a signal that arrives just
// before the wait begins still ends it.
static int WakeRead = -1, WakeWrite = -1;
static struct sigaction CursesWinch;  // the curses library's own resize handler

void WakeTerminalWait()
{
    if (WakeWrite >= 0) {
        int saved = errno;
        ssize_t ignored = write(WakeWrite, "w", 1);  // a full pipe wakes the wait anyway
        (void)ignored;
        errno = saved;
    }
}

// The resize signal: curses' handler notes the new size (it comes as a key),
// and the wait is woken to read it.
static void OnResizeSignal(int signal)
{
    if (CursesWinch.sa_flags & SA_SIGINFO) {
        if (CursesWinch.sa_sigaction)
            CursesWinch.sa_sigaction(signal, nullptr, nullptr);
    } else if (CursesWinch.sa_handler != SIG_DFL && CursesWinch.sa_handler != SIG_IGN) {
        CursesWinch.sa_handler(signal);
    }
    WakeTerminalWait();
}

void Terminal::StartWakeUps()
{
    int fds[2];
    if (WakeRead < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        WakeRead = fds[0];
        WakeWrite = fds[1];
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnResizeSignal;
    action.sa_flags = SA_RESTART;
    struct sigaction previous;
    sigaction(SIGWINCH, &action, &previous);
    if (previous.sa_handler != OnResizeSignal)
        CursesWinch = previous;  // a second start must not chain to itself
}

bool LeavesAtNotice(const KeyAction& action)
{
    return action.Kind == KeyKind::Break ||
           (action.Kind == KeyKind::Bios && (action.BiosKey == 0x011B || action.BiosKey == 0x1071 ||
                                             action.BiosKey == 0x1051));
}

void FeedKeys(std::deque<KeyAction>& pending, EmulatedPc& pc)
{
    while (!pending.empty() && pc.BufferedKeys() + static_cast<int>(pc.Typed.size()) < BiosBufferKeys) {
        const KeyAction& action = pending.front();
        if (action.Kind == KeyKind::Break)
            pc.PressCtrlBreak();
        else
            pc.TypeKey(action.BiosKey);
        pending.pop_front();
    }
}

// Waits up to waitMs for the terminal or a wake-up, then reads every key that
// has come into the queue. End of file or a hang-up on the terminal, which a
// blocked or ignored SIGHUP would otherwise leave unnoticed, ends the program.
void Terminal::ReadTerminal(EmulatedPc& pc, int waitMs)
{
    pollfd fds[2] = {{InputFd, POLLIN, 0}, {WakeRead, POLLIN, 0}};
    int ready = poll(fds, WakeRead >= 0 ? 2 : 1, waitMs);
    if (ready < 0 && errno != EINTR)
        EndAsOnHangUp();  // the terminal cannot be waited on any more
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        char drained[64];
        while (read(WakeRead, drained, sizeof drained) > 0) {
        }
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
        // Readable with nothing to read is end of file.
        int waiting = 0;
        if ((fds[0].revents & POLLNVAL) || ioctl(InputFd, FIONREAD, &waiting) != 0 || waiting == 0)
            EndAsOnHangUp();
    }
    wtimeout(stdscr, 0);
    wint_t code;
    int got;
    while ((got = wget_wch(stdscr, &code)) != ERR) {
        KeyAction action = KeyActionOf(got == KEY_CODE_YES, code);
        if (action.Kind == KeyKind::Resize) {
            // ncurses has resized its screens; repaint all of it.
            clear();
            ForceDraw = true;
            NoticeRows = NoticeColumns = 0;
            DrawScreen(pc);
        } else if (NoticeRows != 0) {
            // The keys at the size notice are not the launcher's.
            if (LeavesAtNotice(action))
                throw TerminalLeave{1};
        } else if (action.Kind == KeyKind::Bios || action.Kind == KeyKind::Break) {
            Pending.push_back(action);
        }
    }
}

bool Terminal::WaitForKeys(EmulatedPc& pc, int waitMs)
{
    DrawScreen(pc);
    if (!Active)
        return false;
    ReadTerminal(pc, Pending.empty() ? waitMs : 0);
    size_t before = Pending.size();
    FeedKeys(Pending, pc);
    return Pending.size() != before;
}
