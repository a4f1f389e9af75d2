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
// Room for each of the give-back strings: a terminal description's sgr0 may
// be long, and each sequence goes in whole or not at all.
constexpr size_t GiveBackBytes = 4096;
extern char LeaveBytes[GiveBackBytes];  // attributes off, cursor on, keypad off, normal screen (or cleared)
extern size_t LeaveLength;
extern std::string EnterBytes;    // the alternate screen, when the terminal has one
extern char ResetBytes[GiveBackBytes];      // what a game may have left, undone without clearing
extern size_t ResetLength;

// Writes all of `bytes` unless the descriptor fails; async-signal-safe.
void WriteAll(int fd, const char* bytes, size_t length);

// For signal handlers, async-signal-safe. GiveTerminalBack leaves the
// launcher's modes (or undoes those a game may have left, while a game has the
// terminal) and sets the tty settings from before Start. TakeTerminalAgain,
// after a continue: the next drawing puts the launcher's modes back and
// repaints.
void GiveTerminalBack();
void TakeTerminalAgain();
