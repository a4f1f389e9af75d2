// Running a planned game as a child process: the DOSBox log, the fork and
// execv with only the standard three descriptors, and the wait.
#include "platform/host/games/child.h"
#include "platform/host/games/dosbox.h"
#include "platform/host/terminal/signals.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child before execv: every descriptor above the standard three is
// closed, but for `keep` (the exec report, closed by execv itself), so a
// game gets nothing the launcher or its own parent had open.
void CloseOtherFiles(int keep)
{
    if (keep > 3)
        close_range(3, static_cast<unsigned>(keep - 1), 0);
    close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
}

// The path of the running program, empty when the system does not say.
std::string OwnExecutable()
{
    char path[4096];
    ssize_t got = readlink("/proc/self/exe", path, sizeof path);
    return got > 0 && got < static_cast<ssize_t>(sizeof path) ? std::string(path, static_cast<size_t>(got)) : "";
}

}  // namespace

std::string DosboxLogPath(const char* xdgStateHome, const char* home)
{
    // XDG base directories must be absolute; others are ignored.
    if (xdgStateHome && xdgStateHome[0] == '/')
        return std::string(xdgStateHome) + "/kaldro/dosbox.log";
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/kaldro/dosbox.log";
    return "";
}

uint16_t DosErrorForExecErrno(int error)
{
    switch (error) {
    case ENOENT:
        return DosFileNotFound;
    case EACCES:
    case EPERM:
        return DosAccessDenied;
    default:
        return DosInvalidFormat;
    }
}

uint16_t RunPlannedChild(const ChildPlan& plan, ChildEnd* end, int output)
{
    if (plan.Kind == ChildKind::Refused)
        return plan.Error;

    // Everything the child needs is made before fork: after it, the child
    // only calls what is safe there.
    std::vector<char*> argv;
    for (const std::string& arg : plan.Argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const char* path = plan.Path.c_str();
    // A DOS program's DOSBox writes to `output`, or to nothing.
    int ownOutput = output < 0 && plan.Kind == ChildKind::Dos ? open("/dev/null", O_WRONLY | O_CLOEXEC | O_NOCTTY) : -1;
    int logFd = output >= 0 ? output : ownOutput;

    // The child reports a failed execv through this pipe; a successful one
    // closes it, so the parent reads end-of-file.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        int error = errno;
        if (ownOutput >= 0)
            close(ownOutput);
        if (end)
            *end = ChildEnd{0, error};
        return error == EMFILE || error == ENFILE ? DosTooManyOpenFiles : DosNotEnoughMemory;
    }

    struct sigaction ignore = {}, oldInt, oldQuit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    // What the launcher has written appears before the game's own output.
    std::fflush(nullptr);
    sigset_t mask;
    BlockSignals(mask);
    pid_t pid = fork();
    int forkErrno = errno;
    if (pid == 0) {
        ResetSignalsInChild(mask);
        if (logFd >= 0) {
            dup2(logFd, STDOUT_FILENO);
            dup2(logFd, STDERR_FILENO);
        }
        CloseOtherFiles(report[1]);
        execv(path, argv.data());
        int error = errno;
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    NoteGameStarted(pid, mask);
    close(report[1]);
    if (ownOutput >= 0)
        close(ownOutput);

    uint16_t result = 0;
    if (pid < 0) {
        result = DosNotEnoughMemory;  // no process could be made
        if (end)
            *end = ChildEnd{0, forkErrno};
    } else {
        int execError = 0;
        ssize_t got;
        do
            got = read(report[0], &execError, sizeof execError);
        while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof execError))
            result = DosErrorForExecErrno(execError);
        int status = WaitForGame(pid);
        if (end)
            *end = ChildEnd{status, result != 0 ? execError : 0};
    }
    close(report[0]);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

std::string WhyGameIsMissing(const ExecRequest& request)
{
    std::string program = request.Program.c_str();
    ChildPlan plan = PlanChild(".", program, request.TailText, "");
    if (plan.Kind != ChildKind::Refused)  // there again since DOS looked
        return "no file " + program + " was in the games folder when it was to run";
    return plan.Reason;
}

uint16_t RunGameProcess(const ExecRequest& request, std::string& problem)
{
    return RunGameProcess(request, problem, ExecProgramPlaces(OwnExecutable()));
}

uint16_t RunGameProcess(const ExecRequest& request, std::string& problem,
                        const std::vector<std::string>& execPlaces)
{
    // DOS reads the program name up to its terminating zero.
    std::string program = request.Program.c_str();
    const char* pathEnv = std::getenv("PATH");
    std::string path;
    if (pathEnv) {
        path = pathEnv;
    } else {
        // Without PATH, the system's default search path, as execvp would use.
        size_t size = confstr(_CS_PATH, nullptr, 0);
        if (size > 0) {
            path.resize(size);
            confstr(_CS_PATH, path.data(), size);
            path.resize(size - 1);
        }
    }
    FileSystemView disk = DiskFileSystem();
    ChildPlan plan = request.Native ? PlanNativeProgram(program, request.TailText, path, disk)
                                    : PlanChild(".", program, request.TailText, path, disk, execPlaces);
    if (plan.Kind == ChildKind::Refused) {
        problem = plan.Reason;
        return plan.Error;
    }
    if (plan.Kind == ChildKind::Dos)
        return RunDosGame(plan, problem);
    ChildEnd end;
    uint16_t error = RunPlannedChild(plan, &end);
    if (error != 0)
        problem = plan.Argv[0] + " could not be started: " + std::strerror(end.ExecErrno);
    return error;
}
