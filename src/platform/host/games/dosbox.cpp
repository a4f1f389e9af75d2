// DOS games in DOSBox: the exec program's hand-over and what came of a run.
#include "platform/host/games/dosbox.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// KEXEC.COM reads the request from, and writes its result to, drive Y:.
const char ExecName[] = "KEXEC.COM";
const char RequestName[] = "KEXEC.REQ";
const char ResultName[] = "KEXEC.RES";

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The log as DOSBox left it: only a regular file of the user's own, not
// followed through a link, as the log was opened for DOSBox.
std::string ReadLog(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return "";
    std::string bytes;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
        char chunk[4096];
        ssize_t got;
        while ((got = read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0)
                bytes.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return bytes;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out.flush());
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

// A folder DOSBox's shell reads as one path in `mount y "..."`.
bool MountsAsIs(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    for (unsigned char c : path)
        if (c == '"' || c == '%' || c < 0x20 || c >= 0x7F)
            return false;
    return true;
}

// A fresh folder of the user's own for one run: KEXEC.COM and the request.
// Empty, with `problem` set, when it cannot be made.
std::string MakeHandOver(const ChildPlan& plan, std::string& problem)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && MountsAsIs(tmp) ? tmp : "/tmp";
    std::string pattern = base + "/kaldro-dos-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        problem = "no folder for DOSBox could be made in " + base + ": " + std::strerror(errno);
        return "";
    }
    std::error_code error;
    fs::copy_file(plan.ExecProgram, pattern + "/" + ExecName, error);
    if (error || !WriteWhole(pattern + "/" + RequestName, ExecRequestBytes(plan.DosName, plan.DosTail))) {
        problem = "the DOS game's start could not be prepared in " + pattern + ": " +
                  (error ? error.message() : std::string(std::strerror(errno)));
        fs::remove_all(pattern, error);
        return "";
    }
    return pattern;
}

const char* DosErrorText(long code)
{
    switch (code) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 8: return "not enough memory";
    case 10: return "bad environment";
    case 11: return "invalid program format";
    default: return "an error";
    }
}

std::string LogNamed(const std::string& logPath)
{
    return logPath.empty() ? "its output was discarded (no HOME or XDG_STATE_HOME for a log)"
                           : "its log is " + logPath;
}

// What the run says went wrong, with the DOS error code for it, or 0.
uint16_t JudgeRun(const ChildPlan& plan, const ChildEnd& end, const std::string& handOver,
                  std::string& problem, int* exitCode)
{
    std::string logPath = DosboxLogPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    std::string failure = logPath.empty() ? "" : DosboxFailureIn(ReadLog(logPath));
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
    // No result at all means the DOSBox window was closed while the game ran.
    std::string result = ReadWhole(handOver + "/" + ResultName);
    long loadError = ResultValue(result, "exec");
    if (loadError > 0) {
        problem = "DOS could not load " + plan.DosName + " (error " + std::to_string(loadError) + ", " +
                  DosErrorText(loadError) + ")";
        return static_cast<uint16_t>(loadError);
    }
    long ending = ResultValue(result, "return");
    if (exitCode && loadError == 0 && ending >= 0)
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
    std::string handOver = MakeHandOver(plan, problem);
    if (handOver.empty())
        return DosNotEnoughMemory;
    run.Argv = DosboxExecArgv(handOver);
    ChildEnd end;
    uint16_t error = RunPlannedChild(run, &end);
    if (error != 0)
        problem = "DOSBox (" + plan.Path + ") could not be started: " + std::strerror(end.ExecErrno);
    else
        error = JudgeRun(plan, end, handOver, problem, exitCode);
    std::error_code ignored;
    fs::remove_all(handOver, ignored);
    return error;
}
