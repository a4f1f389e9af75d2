// Signals: what the launcher does on every signal that ends, stops or
// continues a process. Owns the handlers and the running game's pid they
// look at; the bytes and tty settings that give the terminal back are the
// terminal's (terminal.h).
//
// While the menu waits, an ending signal gives the terminal back and then
// ends the program with its default action, so the exit status is the
// signal's; SIGTSTP, SIGTTIN and SIGTTOU give the terminal back and stop, and
// a continue (also after SIGSTOP) takes it again and repaints. While a game
// runs the terminal is the game's: an ending signal is passed on to the
// game, again every second until the game ends (one that drops it, as DOSBox
// does while it starts, gets it once more) and after ten seconds the game is
// killed; the program then ends by that first signal. The launcher stops
// when the game stops and continues it when it is continued itself.
#pragma once
#include <csignal>
#include <sys/types.h>

// Installs the handlers, as the session starts. A signal that was ignored when the launcher started (as
// under nohup) stays ignored.
void InstallSignalHandlers();
// A descriptor that is readable while a SIGTSTP, SIGTTIN or SIGTTOU waits to
// be taken (-1 when all three are ignored), and taking it: the terminal
// given back, the launcher stopped unless a continue came since (or no
// shell controls its job), the terminal taken again.
int PendingStopFd();
void TakePendingStop();
// Before the launcher uses its terminal: while another job has it, the
// launcher stops as a job in the background that sets the terminal does,
// until it is brought to the foreground.
void StopWhileInBackground();

// Around fork: BlockSignals before it; in the child, ResetSignalsInChild
// gives every signal the launcher handles its default action and then puts
// the mask back, so that no handler of the launcher runs in the game; in the
// parent, NoteGameStarted tells the handlers which process is the game.
void BlockSignals(sigset_t& previous);
void ResetSignalsInChild(const sigset_t& previous);
void NoteGameStarted(pid_t game, const sigset_t& previous);

// Waits for the game to end, stopping the launcher whenever the game stops
// and continuing the game when the launcher is continued. When an ending
// signal came while the game ran, the program then ends by it. Returns the
// game's wait status as it ended.
int WaitForGame(pid_t game);

// Gives the terminal back and ends the program as `signal` does by default.
[[noreturn]] void EndBySignal(int signal);

// What must be undone however the program ends, also when a signal ends it:
// called then, in a signal handler, so it may make only the calls that are
// safe there. nullptr for nothing.
void SetEndingCleanUp(void (*cleanUp)());
