// DOS games in DOSBox: the exec program's hand-over and what came of a run.
#include "platform/host/games/dosbox.h"
#include "platform/host/games/hand_over.h"
#include "platform/host/terminal/signals.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char ExecName[] = "KEXEC.COM";

// How much of each end of DOSBox's log is searched for its failure: the line
// comes as DOSBox gives up, at the start or at the end of its output, and a
// game's text through SDL's text driver can make the log grow without bound.
constexpr size_t LogEndBytes = 64 * 1024;

// DOSBox's output for the game that runs: a file of this run's alone in the
// log's folder, unlinked (or, where the file system cannot make one so,
// under a name of its own), so that two kaldros at once never read or empty
// each other's. When DOSBox has ended it takes the log's name, replacing
// the last game's log, but only where that name is free or a regular file
// of the user's own that may be written: anything else found under it (a
// link planted to another file, a FIFO, a device, someone else's file, a
// log made read-only) is left as it is, and the output is then not kept.
// Module state, so that the ending clean-up of a signal can keep it too:
// only descriptors and names made before, since a handler may use nothing
// else.
const char LogName[] = "dosbox.log";
int LogFolderFd = -1;         // the log's folder
volatile int LogFd = -1;      // this run's output, -1 when there is none
char LogSource[64];           // what takes the log's name: /proc/self/fd/N, or the file's own name
bool LogUnlinked = false;     // LogSource is the unlinked file's, to be linked first
char LogStaging[64];          // the name it is linked under before it takes the log's
bool LogKept = false;         // the output took the log's name

// Creates every missing folder of an absolute path, as XDG asks: mode 0700.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens this run's log file in the folder of `path`; LogFd stays -1 when it
// cannot be made (the output then goes nowhere).
void OpenRunLog(const std::string& path)
{
    LogKept = false;
    if (path.empty() || !MakeFolders(path.substr(0, path.rfind('/'))))
        return;
    LogFolderFd = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (LogFolderFd < 0)
        return;
    std::snprintf(LogStaging, sizeof LogStaging, ".%s.%ld", LogName, static_cast<long>(getpid()));
    int fd = openat(LogFolderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    LogUnlinked = fd >= 0;
    if (fd >= 0) {
        std::snprintf(LogSource, sizeof LogSource, "/proc/self/fd/%d", fd);
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        std::snprintf(LogSource, sizeof LogSource, "%s", LogStaging);
        unlinkat(LogFolderFd, LogSource, 0);
        fd = openat(LogFolderFd, LogSource, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        close(LogFolderFd);
        LogFolderFd = -1;
        return;
    }
    LogFd = fd;
}

// Gives this run's output the log's name where that may be done, else lets
// it go; safe in a signal handler.
void KeepRunLog()
{
    int fd = LogFd;
    if (fd < 0)
        return;
    LogFd = -1;
    struct stat st;
    bool found = fstatat(LogFolderFd, LogName, &st, AT_SYMLINK_NOFOLLOW) == 0;
    bool free = !found && errno == ENOENT;
    bool replaceable = found && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & S_IWUSR);
    if (LogUnlinked) {
        unlinkat(LogFolderFd, LogStaging, 0);
        if ((free || replaceable) && linkat(AT_FDCWD, LogSource, LogFolderFd, LogStaging, AT_SYMLINK_FOLLOW) != 0)
            free = replaceable = false;
    }
    LogKept = (free || replaceable) && renameat(LogFolderFd, LogStaging, LogFolderFd, LogName) == 0;
    if (!LogKept)
        unlinkat(LogFolderFd, LogStaging, 0);
    LogFd = fd;
}

// Closes this run's log, kept or not.
void CloseRunLog()
{
    if (LogFd >= 0)
        close(LogFd);
    if (LogFolderFd >= 0)
        close(LogFolderFd);
    LogFd = LogFolderFd = -1;
}

// What a signal that ends the program while DOSBox runs undoes: the game's
// output is kept as after any end, and the hand-over folder removed.
void EndRunningGame()
{
    KeepRunLog();
    RemoveRunningHandOver();
}

std::string ReadAt(int fd, off_t at, size_t bytes)
{
    std::string text(bytes, '\0');
    size_t got = 0;
    while (got < bytes) {
        ssize_t n = pread(fd, text.data() + got, bytes - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    return text;
}

// What this run's DOSBox wrote to the log: its first and its last
// LogEndBytes, or all of it when it is not longer than both.
std::string ReadLogEnds(int fd)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return "";
    size_t size = static_cast<size_t>(st.st_size);
    if (size <= 2 * LogEndBytes)
        return ReadAt(fd, 0, size);
    return ReadAt(fd, 0, LogEndBytes) + "\n" + ReadAt(fd, static_cast<off_t>(size - LogEndBytes), LogEndBytes);
}

// A hexadecimal "name=value" of KEXEC.RES, or -1 when it is not there.
long ResultValue(const std::string& result, const std::string& name)
{
    size_t at = result.find(name + "=");
    if (at == std::string::npos)
        return -1;
    char* end = nullptr;
    const char* digits = result.c_str() + at + name.size() + 1;
    long value = std::strtol(digits, &end, 16);
    return end == digits ? -1 : value;
}

// Where the run's output is, for a line about a failure.
std::string LogNamed(const std::string& logPath)
{
    if (logPath.empty())
        return "its output was discarded (no HOME or XDG_STATE_HOME for a log)";
    if (!LogKept)
        return "its output was discarded, since the log " + logPath + " cannot be written";
    return "its log is " + logPath;
}

// What the run says went wrong, with the DOS error code for it, or 0.
uint16_t JudgeRun(const ChildPlan& plan, const ChildEnd& end, const HandOver& handOver, int logFd,
                  std::string& problem, int* exitCode)
{
    std::string logPath = DosboxLogPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    std::string failure = DosboxFailureIn(ReadLogEnds(logFd));
    if (!failure.empty()) {
        problem = "DOSBox could not run " + plan.DosName + ": " + failure + "; " + LogNamed(logPath);
        return DosInvalidFormat;
    }
    // Interrupted from the terminal's keyboard, DOSBox was ended by the
    // user, which is no failure to report.
    bool byKeyboard = WIFSIGNALED(end.Status) && (WTERMSIG(end.Status) == SIGINT || WTERMSIG(end.Status) == SIGQUIT);
    if (!byKeyboard && (!WIFEXITED(end.Status) || WEXITSTATUS(end.Status) != 0)) {
        problem = "DOSBox ended " +
                  (WIFEXITED(end.Status) ? "with exit code " + std::to_string(WEXITSTATUS(end.Status))
                                         : "by signal " + std::to_string(WTERMSIG(end.Status))) +
                  " running " + plan.DosName + "; " + LogNamed(logPath);
        return DosInvalidFormat;
    }
    // The room made for the result still there means the DOSBox window was
    // closed while the game ran.
    bool written = false;
    std::string result = ReadHandOverResult(handOver, written);
    if (!written)
        return 0;
    long loadError = ResultValue(result, "exec");
    long ending = ResultValue(result, "return");
    if (loadError < 0 || ending < 0) {
        problem = "what came of starting " + plan.DosName + " is not known: KEXEC.COM could not write it into " +
                  handOver.Path + " (is the file system full?)";
        return 0;
    }
    if (loadError > 0) {
        problem = "DOS could not load " + plan.DosName + " (error " + std::to_string(loadError) + ", " +
                  DosErrorText(loadError) + ")";
        return static_cast<uint16_t>(loadError);
    }
    if (exitCode)
        *exitCode = static_cast<int>(ending & 0xFF);
    return 0;
}

}  // namespace

std::vector<std::string> ExecProgramPlaces(const std::string& executable)
{
    fs::path own(executable);
    if (!own.is_absolute() || !own.has_parent_path())
        return {};
    fs::path folder = own.parent_path();
    std::vector<std::string> places;
    for (const fs::path& place : {folder / "../lib/kaldro", folder / "dos", folder / "../dos"})
        places.push_back((place / ExecName).lexically_normal().string());
    return places;
}

std::vector<std::string> DosboxExecArgv(const std::string& handOver)
{
    return {"dosbox", "-userconf", "-noautoexec", "-c", "mount c .", "-c", "mount y \"" + handOver + "\"",
            "-c", "c:", "-c", "Y:\\KEXEC", "-c", "exit"};
}

std::string ExecRequestBytes(const std::string& program, const std::string& tail)
{
    return program + std::string(1, '\0') + tail;
}

bool DosboxHasDisplay(const char* display, const char* waylandDisplay, const char* sdlVideoDriver)
{
    for (const char* value : {display, waylandDisplay, sdlVideoDriver})
        if (value && value[0])
            return true;
    return false;
}

std::string DosboxFailureIn(const std::string& output)
{
    const std::string mark = "Exit to error: ";
    size_t at = output.find(mark);
    if (at == std::string::npos)
        return "";
    size_t end = output.find_first_of("\r\n", at);
    std::string text = output.substr(at + mark.size(), end == std::string::npos ? end : end - at - mark.size());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? "no reason given" : text;
}

uint16_t RunDosGame(const ChildPlan& plan, std::string& problem, int* exitCode)
{
    if (exitCode)
        *exitCode = -1;
    if (!DosboxHasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"))) {
        problem = "DOSBox has no graphical display to show " + plan.DosName +
                  " on (none of DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER is set); start kaldro in a "
                  "graphical session";
        return DosInvalidFormat;
    }
    ChildPlan run = plan;
    HandOver handOver = MakeHandOver(plan.ExecProgram, ExecRequestBytes(plan.DosName, plan.DosTail), problem);
    if (handOver.Path.empty())
        return DosNotEnoughMemory;
    run.Argv = DosboxExecArgv(handOver.Path);
    OpenRunLog(DosboxLogPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
    SetEndingCleanUp(EndRunningGame);
    ChildEnd end;
    uint16_t error = RunPlannedChild(run, &end, LogFd);
    KeepRunLog();
    if (error != 0)
        problem = "DOSBox (" + plan.Path + ") could not be started: " + std::strerror(end.ExecErrno);
    else
        error = JudgeRun(plan, end, handOver, LogFd, problem, exitCode);
    CloseRunLog();
    RemoveHandOver(handOver);
    return error;
}
