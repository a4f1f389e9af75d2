// The terminal's give-back state: the tty, its settings from before the
// session started, who has the terminal's modes now, and the bytes that leave
// the launcher's modes or undo a game's, all made ready when the session
// starts so that a signal handler can give the terminal back with async-signal-safe calls
// alone (write, tcsetattr). The session (terminal.cpp) sets it up and keeps
// it current; the signal handlers (signals.cpp) call the two functions below.
#pragma once
#include <csignal>
#include <cstddef>
#include <string>
#include <termios.h>

extern int TtyFd;                 // the terminal, -1 before the session starts
extern termios SavedTermios;      // the tty settings from before Start
extern bool HaveSavedTermios;
// LauncherGivenBack: the session started, its modes left by a signal handler.
enum : sig_atomic_t { NoOwner, LauncherOwner, LauncherGivenBack, ChildOwner };
extern volatile sig_atomic_t ScreenOwner;  // who has the terminal's modes now
extern volatile sig_atomic_t Continued;    // a continue came: take the terminal again
// The give-back strings, whole however long the description's sequences
// are: made as the session starts, before a handler may read them, and not
// changed after, so a handler writes them without allocating.
extern std::string LeaveBytes;  // attributes off, cursor on, keypad off, normal screen (or cleared)
extern std::string EnterBytes;  // the alternate screen, when the terminal has one
extern std::string ResetBytes;  // what a game may have left, undone without clearing

// Writes all of `bytes` unless the descriptor fails; async-signal-safe.
void WriteAll(int fd, const char* bytes, size_t length);

// For signal handlers, async-signal-safe. GiveTerminalBack leaves the
// launcher's modes (or undoes those a game may have left, while a game has the
// terminal) and sets the tty settings from before Start. TakeTerminalAgain,
// after a continue: the next drawing puts the launcher's modes back and
// repaints.
void GiveTerminalBack();
void TakeTerminalAgain();
