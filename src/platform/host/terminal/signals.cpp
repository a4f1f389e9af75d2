#include "platform/host/terminal/signals.h"
#include <cerrno>
#include <ctime>
#include <ucontext.h>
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

// A continue came while a stop handler ran, from its first instruction on:
// set by OnContinueSignal, which may run inside OnStopSignal (that one
// leaves SIGCONT unblocked, and it alone runs with SIGTSTP blocked and
// SIGCONT not), cleared as OnStopSignal ends.
static volatile sig_atomic_t ContinuedInStop = 0;
static pid_t OwnPid = -1;  // the launcher's, for a stop sent to itself

// SIGTTIN or SIGTTOU while the menu waits (a read or a write from the
// background, or a kill; SIGTSTP is TakePendingStop's): the terminal is given back,
// where the launcher has it (not in the background, where it is another
// job's), then the launcher stops; the continue that follows is
// OnContinueSignal's. A continue may come while the terminal is given back:
// it has undone the stop already, and stopping after it would leave the
// launcher stopped with no one to continue it. So the stop is sent again
// first thing, and stays pending, blocked by the handler's mask: a continue
// that comes from then on discards it (as it discards any pending stop),
// and one that came before is noted by OnContinueSignal and the stop taken
// back. (glibc's raise is not used: it blocks every signal while it sends,
// and a stop sent then discards a continue that came meanwhile, unseen.)
// While a game runs the launcher stops only when the game does
// (WaitForGame).
static void OnStopSignal(int signal)
{
    if (GamePid > 0)
        return;
    int saved = errno;
    kill(OwnPid, signal);
    if (TtyFd >= 0 && tcgetpgrp(TtyFd) == getpgrp())
        GiveTerminalBack();
    struct sigaction ours;
    SetDefaultAction(signal, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    if (ContinuedInStop) {
        timespec now = {0, 0};
        sigtimedwait(&only, nullptr, &now);  // continued already: no stop
    } else {
        sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here until continued
    }
    ContinuedInStop = 0;
    sigaction(signal, &ours, nullptr);
    errno = saved;
}

// SIGTSTP is not caught: it is kept blocked, and so pending until the
// launcher takes it, which the terminal's wait notices through StopFd. The
// launcher gives the terminal back and then lets the still pending signal
// through with its default action, so that the kernel itself decides: a
// continue that came since discarded it, and nothing stops; otherwise the
// launcher stops there until continued. A stop sent to itself would not do:
// sending a stop discards a continue that has come but is not yet taken.
// (SIGTTIN and SIGTTOU stay caught, as the kernel sends them for a read or a
// write from the background, which must not pass.)
static int StopFd = -1;

static void TstpOnly(sigset_t& set)
{
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
}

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
    sigset_t tstp;
    TstpOnly(tstp);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // stopped here if it is still pending
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    TakeTerminalAgain();
}

static void OnContinueSignal(int, siginfo_t*, void* context)
{
    // SIGTTIN is blocked only inside a handler, and of those only
    // OnStopSignal lets a continue in (SIGTSTP is blocked all along).
    if (sigismember(&static_cast<ucontext_t*>(context)->uc_sigmask, SIGTTIN))
        ContinuedInStop = 1;  // it interrupted OnStopSignal
    if (GamePid > 0)
        return;  // the game's terminal, the game's repaint
    int saved = errno;
    TakeTerminalAgain();
    errno = saved;
}

// `letThrough`, when not 0, may interrupt the handler: a continue, which
// only notes that the terminal is to be taken again.
static void Install(int signal, void (*handler)(int), int letThrough = 0)
{
    struct sigaction action {}, previous;
    sigfillset(&action.sa_mask);  // one handler at a time: each may give the terminal back
    if (letThrough != 0)
        sigdelset(&action.sa_mask, letThrough);
    action.sa_handler = handler;
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
        sigaction(signal, &action, nullptr);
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
    struct sigaction tstp;
    if (sigaction(SIGTSTP, nullptr, &tstp) == 0 && tstp.sa_handler != SIG_IGN) {
        sigset_t only;
        TstpOnly(only);
        sigprocmask(SIG_BLOCK, &only, nullptr);
        StopFd = signalfd(-1, &only, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    Install(SIGTTIN, OnStopSignal, SIGCONT);
    Install(SIGTTOU, OnStopSignal, SIGCONT);
    struct sigaction continued {}, previous;
    sigfillset(&continued.sa_mask);
    continued.sa_sigaction = OnContinueSignal;
    continued.sa_flags = SA_SIGINFO;  // the mask of what it interrupted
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
    sigset_t tstp;
    TstpOnly(tstp);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the game's own Ctrl-Z
}

void NoteGameStarted(pid_t game, const sigset_t& previous)
{
    EndingSignal = 0;
    Resends = 0;
    GamePid = game;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The game stopped: the launcher stops as well, by the same kind of stop, so
// the shell sees the job stopped and gives the terminal to itself.
static void StopAsGameDid(int stopSignal)
{
    if (stopSignal != SIGTSTP && stopSignal != SIGTTIN && stopSignal != SIGTTOU) {
        raise(SIGSTOP);
        return;
    }
    if (stopSignal == SIGTSTP) {
        // A Ctrl-Z reached the launcher too and waits: that one stops it.
        sigset_t tstp, pending;
        TstpOnly(tstp);
        if (sigpending(&pending) != 0 || !sigismember(&pending, SIGTSTP))
            kill(OwnPid, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // stopped here until continued
        sigprocmask(SIG_BLOCK, &tstp, nullptr);
        return;
    }
    struct sigaction previous;
    SetDefaultAction(stopSignal, &previous);
    RaiseUnblocked(stopSignal);
    sigaction(stopSignal, &previous, nullptr);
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
