#include "platform/host/terminal/signals.h"
#include <cerrno>
#include <ctime>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/host/terminal/give_back.h"
#include "platform/host/terminal/terminal.h"

// The game being waited for, -1 while none runs. Handlers read it.
static volatile sig_atomic_t GamePid = -1;
// The first ending signal that came while the game ran, 0 when none: it ends
// the program once the game has ended.
static volatile sig_atomic_t EndingSignal = 0;

// A game may drop an ending signal passed on to it (DOSBox does, during its
// start-up), and the launcher waits for the game: so the game gets the
// signal again every ResendMs until it ends, and after KillMs it is killed.
// The timer's ticks are SIGALRMs that the timer itself sends (si_code
// SI_TIMER), told apart from a SIGALRM that someone sends, which is passed
// on as any other.
static const long ResendMs = 1000;
static const long KillMs = 10000;
static timer_t ResendTimer;
static bool HaveResendTimer = false;
static volatile sig_atomic_t Resends = 0;  // ticks since the ending signal came

static void SetResendTimer(long intervalMs)
{
    if (!HaveResendTimer)
        return;
    itimerspec every{};
    every.it_interval.tv_sec = intervalMs / 1000;
    every.it_interval.tv_nsec = intervalMs % 1000 * 1000000;
    every.it_value = every.it_interval;
    timer_settime(ResendTimer, 0, &every, nullptr);
}

// The signals whose default action ends a process: the real-time ones are
// added by number. SIGKILL and SIGSTOP cannot be caught.
static const int EndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1,  SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS,
};

// A fault of the launcher's own code, which cannot be returned to: the
// kernel sent it for an instruction (si_code above 0), not a process.
static bool IsFault(int signal, const siginfo_t* info)
{
    bool faultKind = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
                     signal == SIGTRAP || signal == SIGSYS;
    return faultKind && info != nullptr && info->si_code > 0;
}

// Gives `signal` its default action; `previous` gets the one it had.
static void SetDefaultAction(int signal, struct sigaction* previous)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, previous);
}

// Raises `signal` unblocked, so that its action is taken before this returns
// (a stop returns once the process is continued).
static void RaiseUnblocked(int signal)
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

// The default action of an ending signal, taken now; the exit code stands in
// should it not end the program after all.
[[noreturn]] static void ActByDefault(int signal)
{
    SetDefaultAction(signal, nullptr);
    RaiseUnblocked(signal);
    _exit(128 + signal);
}

// What EndBySignal undoes first; set while a game's hand-over folder exists.
static void (*volatile EndingCleanUp)() = nullptr;

void SetEndingCleanUp(void (*cleanUp)())
{
    EndingCleanUp = cleanUp;
}

void EndBySignal(int signal)
{
    if (void (*cleanUp)() = EndingCleanUp) {
        EndingCleanUp = nullptr;
        cleanUp();
    }
    GiveTerminalBack();
    ActByDefault(signal);
}

// A tick of the resend timer: the ending signal again, or at last SIGKILL.
static void OnResendTick()
{
    pid_t game = GamePid;
    int ending = EndingSignal;
    if (game <= 0 || ending == 0)
        return;
    Resends = Resends + 1;
    if (Resends * ResendMs >= KillMs) {
        kill(game, SIGKILL);
        SetResendTimer(0);
    } else {
        kill(game, ending);
    }
}

static void OnEndingSignal(int signal, siginfo_t* info, void*)
{
    int saved = errno;
    if (signal == SIGALRM && info != nullptr && info->si_code == SI_TIMER) {
        OnResendTick();
        errno = saved;
        return;
    }
    pid_t game = GamePid;
    if (game > 0 && !IsFault(signal, info)) {
        // The terminal is the game's: the game gets the signal and the
        // program ends once it has gone, by the first such signal.
        kill(game, signal);
        if (EndingSignal == 0) {
            EndingSignal = signal;
            SetResendTimer(ResendMs);
        }
        errno = saved;
        return;
    }
    if (game > 0)
        kill(game, SIGTERM);  // the launcher cannot wait: the game is not left behind on its own
    EndBySignal(signal);
}

static pid_t OwnPid = -1;  // the launcher's, for a stop sent to itself

// The stop signals, SIGTSTP, SIGTTIN and SIGTTOU, are not caught: they are
// kept blocked, and so pending until the launcher takes them, which the
// terminal's wait notices through StopFd. The launcher gives the terminal
// back and then lets the still pending signal through with its default
// action, so that the kernel itself decides: a continue that came since
// discarded it, and nothing stops; one to a process group that no shell
// controls (the launcher as its terminal's session leader) is discarded
// too; otherwise the launcher stops there until continued. Either way the
// terminal is then taken again. A stop sent to itself would not do:
// sending a stop discards a continue that has come but is not yet taken.
// Those that were ignored as the launcher started stay ignored.
static int StopFd = -1;
static sigset_t StopSignals;

int PendingStopFd()
{
    return StopFd;
}

void TakePendingStop()
{
    if (GamePid > 0)
        return;
    if (TtyFd >= 0 && tcgetpgrp(TtyFd) == getpgrp())
        GiveTerminalBack();
    sigprocmask(SIG_UNBLOCK, &StopSignals, nullptr);  // stopped here if one is still pending
    sigprocmask(SIG_BLOCK, &StopSignals, nullptr);
    TakeTerminalAgain();
}

void StopWhileInBackground()
{
    // With SIGTTOU blocked the kernel would let a job in the background set
    // the terminal, and its reads fail; so where another job has the
    // terminal, SIGTTOU is let through while the settings are set as they
    // are, and the kernel, which decides under the terminal's own lock, stops
    // the launcher as any job in the background that sets the terminal. A
    // continue cannot be lost meanwhile: by the time the job is brought to
    // the foreground, the kernel sends it no stop.
    if (TtyFd < 0 || !sigismember(&StopSignals, SIGTTOU))
        return;
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    for (;;) {
        pid_t foreground = tcgetpgrp(TtyFd);
        termios now;
        if (foreground < 0 || foreground == getpgrp() || tcgetattr(TtyFd, &now) != 0)
            return;
        sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
        int set = tcsetattr(TtyFd, TCSANOW, &now);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
        if (set != 0)
            return;  // a job that no shell controls gets no stop: the kernel refuses it the terminal
    }
}

static void OnContinueSignal(int)
{
    if (GamePid > 0)
        return;  // the game's terminal, the game's repaint
    int saved = errno;
    TakeTerminalAgain();
    errno = saved;
}

static void InstallEnding(int signal)
{
    struct sigaction action {}, previous;
    sigfillset(&action.sa_mask);
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a wait for the game sees the signal
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
        sigaction(signal, &action, nullptr);
}

void InstallSignalHandlers()
{
    OwnPid = getpid();
    for (int signal : EndingSignals)
        InstallEnding(signal);
    struct sigaction alarm;
    if (!HaveResendTimer && sigaction(SIGALRM, nullptr, &alarm) == 0 && alarm.sa_sigaction == OnEndingSignal) {
        sigevent tick{};
        tick.sigev_notify = SIGEV_SIGNAL;
        tick.sigev_signo = SIGALRM;
        HaveResendTimer = timer_create(CLOCK_MONOTONIC, &tick, &ResendTimer) == 0;
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        InstallEnding(signal);
    sigemptyset(&StopSignals);
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        struct sigaction stop;
        if (sigaction(signal, nullptr, &stop) == 0 && stop.sa_handler != SIG_IGN)
            sigaddset(&StopSignals, signal);
    }
    sigprocmask(SIG_BLOCK, &StopSignals, nullptr);
    if (!sigisemptyset(&StopSignals) && StopFd < 0)
        StopFd = signalfd(-1, &StopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    struct sigaction continued {}, previous;
    sigfillset(&continued.sa_mask);  // one handler at a time: each may give the terminal back
    continued.sa_handler = OnContinueSignal;
    if (sigaction(SIGCONT, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
        sigaction(SIGCONT, &continued, nullptr);
}

void BlockSignals(sigset_t& previous)
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
}

// An ignored signal stays ignored, as the launcher's parent wanted it, except
// SIGINT and SIGQUIT, which the launcher itself ignores while a game runs.
static void ResetToDefault(int signal)
{
    struct sigaction previous;
    if (signal != SIGINT && signal != SIGQUIT &&
        (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN))
        return;
    SetDefaultAction(signal, nullptr);
}

void ResetSignalsInChild(const sigset_t& previous)
{
    for (int signal : EndingSignals)
        ResetToDefault(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        ResetToDefault(signal);
    ResetToDefault(SIGTSTP);
    ResetToDefault(SIGTTIN);
    ResetToDefault(SIGTTOU);
    ResetToDefault(SIGCONT);
    ResetToDefault(SIGWINCH);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    // The launcher keeps the stop signals blocked; the game has them: its
    // own Ctrl-Z, its reads and writes from the background.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&stops, signal);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

void NoteGameStarted(pid_t game, const sigset_t& previous)
{
    EndingSignal = 0;
    Resends = 0;
    GamePid = game;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The game stopped: the launcher stops as well, by the same kind of stop, so
// the shell sees the job stopped and gives the terminal to itself. Where the
// stop came from the terminal (a Ctrl-Z, a read of the game's in the
// background) it reached the whole job and waits for the launcher: that one
// stops it.
static void StopAsGameDid(int stopSignal)
{
    if (!sigismember(&StopSignals, stopSignal)) {
        raise(SIGSTOP);
        return;
    }
    sigset_t only, pending;
    sigemptyset(&only);
    sigaddset(&only, stopSignal);
    if (sigpending(&pending) != 0 || !sigismember(&pending, stopSignal))
        kill(OwnPid, stopSignal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here until continued
    sigprocmask(SIG_BLOCK, &only, nullptr);
}

int WaitForGame(pid_t game)
{
    int status = 0;
    for (;;) {
        pid_t got = waitpid(game, &status, WUNTRACED);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == game && WIFSTOPPED(status)) {
            StopAsGameDid(WSTOPSIG(status));
            kill(game, SIGCONT);  // continued ourselves: so is the game
            continue;
        }
        break;
    }
    GamePid = -1;
    SetResendTimer(0);
    if (EndingSignal != 0)
        EndBySignal(EndingSignal);
    return status;
}
