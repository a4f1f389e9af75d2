// The terminal's give-back state and the signal-safe calls that use it.
#include "platform/host/terminal/give_back.h"
#include <cerrno>
#include <unistd.h>
#include "platform/host/terminal/terminal.h"

// What a signal handler needs, set up when the session starts. A handler may
// use only async-signal-safe calls (write, tcsetattr), so the sequences that
// leave the launcher's modes and those that undo a game's are kept ready as
// bytes.
int TtyFd = -1;
termios SavedTermios;  // the tty settings from before Start
bool HaveSavedTermios = false;
volatile sig_atomic_t ScreenOwner = NoOwner;  // who has the terminal's modes now
volatile sig_atomic_t Continued = 0;  // a continue came: take the terminal again
std::string LeaveBytes;  // attributes off, cursor on, keypad off, normal screen
std::string EnterBytes;  // the alternate screen, when the terminal has one
// What a game may have left and a shell's reset undoes, without clearing the
// screen: the normal screen (entered and left again, so that the cursor stays
// where the game left it when the game had not switched), attributes and
// colours off, the cursor shown, the keypad in its normal mode.
std::string ResetBytes;

void WriteAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t done = write(fd, bytes, length);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        bytes += done;
        length -= static_cast<size_t>(done);
    }
}

void GiveTerminalBack()
{
    if (ScreenOwner == LauncherOwner) {
        WriteAll(TtyFd, LeaveBytes.data(), LeaveBytes.size());
        ScreenOwner = LauncherGivenBack;
    } else if (ScreenOwner == ChildOwner) {
        WriteAll(TtyFd, ResetBytes.data(), ResetBytes.size());
    }
    if (HaveSavedTermios)
        tcsetattr(TtyFd, TCSANOW, &SavedTermios);
}

void TakeTerminalAgain()
{
    if (ScreenOwner == LauncherOwner || ScreenOwner == LauncherGivenBack) {
        Continued = 1;
        WakeTerminalWait();
    }
}
