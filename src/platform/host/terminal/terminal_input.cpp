// The terminal's input side: waiting for the terminal without waking up while
// nothing comes, its bytes through the key decoder (which takes the
// sequences the terminal description lacks for what they are, not for Esc
// and more keys), the host's key queue in front of the emulated keyboard,
// the keys that leave at the size notice, noticing a resize and a terminal
// that has gone.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include "platform/host/terminal/signals.h"
#include "platform/host/terminal/terminal.h"

// The BIOS type-ahead buffer holds 15 keys: one of its 16 slots stays free.
static const int BiosBufferKeys = 15;

// A pipe that a signal handler writes a byte into, so that a wait on the
// terminal, which also waits on the pipe, ends: a signal that arrives just
// before the wait begins still ends it.
static int WakeRead = -1, WakeWrite = -1;
static volatile sig_atomic_t Resized = 0;  // a resize signal came since the last look

void WakeTerminalWait()
{
    if (WakeWrite >= 0) {
        int saved = errno;
        ssize_t ignored = write(WakeWrite, "w", 1);  // a full pipe wakes the wait anyway
        (void)ignored;
        errno = saved;
    }
}

// The resize signal: the wait is woken to read the new size and repaint.
static void OnResizeSignal(int)
{
    Resized = 1;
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
    sigaction(SIGWINCH, &action, nullptr);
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

static int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The window's new size, and all of it repainted.
void Terminal::TakeNewSize(EmulatedPc& pc)
{
    Resized = 0;
    ReadSize();
    ForceDraw = true;
    NoticeRows = NoticeColumns = 0;
    DrawScreen(pc);
}

// Waits up to waitMs for the terminal or a wake-up, no longer than the rest
// of the Esc delay while a sequence is begun, then decodes every byte that
// has come. End of file or a hang-up on the terminal, which a blocked or
// ignored SIGHUP would otherwise leave unnoticed, ends the program.
void Terminal::ReadTerminal(EmulatedPc& pc, int waitMs)
{
    if (Decoder.Waiting()) {
        int64_t left = LastByteMs + EscDelayMs - NowMs();
        int escLeft = left < 0 ? 0 : static_cast<int>(left);
        waitMs = waitMs < 0 ? escLeft : std::min(waitMs, escLeft);
    }
    pollfd fds[3] = {{InputFd, POLLIN, 0}, {WakeRead, POLLIN, 0}, {PendingStopFd(), POLLIN, 0}};
    int ready = poll(fds, 3, waitMs);  // a descriptor of -1 is passed over
    if (ready > 0 && (fds[2].revents & POLLIN)) {
        TakePendingStop();
        --ready;
        fds[2].revents = 0;
    }
    if (ready < 0 && errno != EINTR)
        EndAsOnHangUp();  // the terminal cannot be waited on any more
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        char drained[64];
        while (read(WakeRead, drained, sizeof drained) > 0) {
        }
    }
    if (Resized)
        TakeNewSize(pc);
    Decoded.clear();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
        // A terminal that went away says so (POLLHUP, and POLLERR or POLLNVAL
        // for one that cannot be read). Readable with nothing to read is
        // another process that read the terminal first, as a job in the
        // background may: nothing came for the launcher.
        int waiting = 0;
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) || ioctl(InputFd, FIONREAD, &waiting) != 0)
            EndAsOnHangUp();
        uint8_t bytes[256];
        ssize_t got = waiting == 0 ? 0 : read(InputFd, bytes, std::min(static_cast<size_t>(waiting), sizeof bytes));
        for (ssize_t i = 0; i < got; ++i)
            Decoder.Feed(bytes[i], Decoded);
        if (got > 0)
            LastByteMs = NowMs();
    } else if (Decoder.Waiting() && NowMs() - LastByteMs >= EscDelayMs) {
        Decoder.Expire(Decoded);
    }
    for (const KeyAction& action : Decoded) {
        if (NoticeRows != 0) {
            // The keys at the size notice are not the launcher's.
            if (LeavesAtNotice(action))
                throw TerminalLeave{1};
        } else {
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
