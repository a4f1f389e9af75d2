// The hand-over folder of a DOS game: where it is made, its files, its removal.
#include "platform/host/games/hand_over.h"
#include "platform/host/terminal/signals.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// KEXEC.COM reads the request from, and writes its result to, drive Y:.
const char ExecName[] = "KEXEC.COM";
const char RequestName[] = "KEXEC.REQ";
const char ResultName[] = "KEXEC.RES";
const char* const FileNames[] = {ExecName, RequestName, ResultName};

// What the result file holds until the exec program writes its own: as long
// as the longest result, so that the room for it is taken while there still
// is room (a full file system would otherwise lose the result, and with it
// DOS's refusal to load the game).
const char ResultRoom[] = "exec=????\r\nreturn=????\r\n";

// The folder of the game that runs, for the removal when a signal ends the
// program: only descriptors and a name, made before, since a signal handler
// may use nothing else.
int RunningPlaceFd = -1, RunningFd = -1;
char RunningName[NAME_MAX + 1];

// Called by the signal handlers as the program ends by a signal.
void RemoveRunningHandOver()
{
    if (RunningFd < 0)
        return;
    for (const char* name : FileNames)
        unlinkat(RunningFd, name, 0);
    unlinkat(RunningPlaceFd, RunningName, AT_REMOVEDIR);
}

bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// A new file in the folder with these bytes; false, with errno, when any
// of it could not be written (a full file system).
bool MakeFile(int folderFd, const char* name, const std::string& bytes)
{
    int fd = openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool done = WriteAll(fd, bytes.data(), bytes.size());
    int error = errno;
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    errno = error;
    return done;
}

// The whole of a small regular file, read through a descriptor that does not
// follow links; false when it cannot be read.
bool ReadSmall(int fd, std::string& bytes, size_t longest)
{
    bytes.clear();
    char chunk[4096];
    while (bytes.size() < longest) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    if (bytes.size() > longest)
        bytes.resize(longest);
    return true;
}

bool CopyFile(const std::string& from, int folderFd, const char* name)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0)
        return false;
    std::string bytes;
    struct stat st;
    bool read = fstat(in, &st) == 0 && S_ISREG(st.st_mode) && ReadSmall(in, bytes, 1 << 16);
    int error = errno;
    close(in);
    if (!read) {
        errno = error == 0 ? EINVAL : error;
        return false;
    }
    return MakeFile(folderFd, name, bytes);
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

// The place to make the folder in, or empty with `problem` set.
std::string ChoosePlace(std::string& problem)
{
    // The user's own runtime folder, where it is one: no one else can reach it.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && MountsAsIs(runtime) && UnsafePlaceBecause(runtime).empty())
        return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string place = tmp && MountsAsIs(tmp) ? tmp : "/tmp";
    std::string unsafe = UnsafePlaceBecause(place);
    if (!unsafe.empty()) {
        problem = "no folder for DOSBox is made in " + place + ": " + unsafe +
                  ", so another user could put a program of theirs in its place; set TMPDIR to a folder of "
                  "your own";
        return "";
    }
    return place;
}

}  // namespace

std::string UnsafePlaceBecause(const std::string& folder)
{
    char real[PATH_MAX];
    if (realpath(folder.c_str(), real) == nullptr)
        return std::string("it cannot be used (") + std::strerror(errno) + ")";
    std::string path = real;
    // "/", "/tmp", "/tmp/a", ... and the folder itself.
    for (size_t at = 0;; at = path.find('/', at + 1)) {
        std::string part = at == 0 ? "/" : path.substr(0, at);
        struct stat st;
        if (lstat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return part + " is not a folder";
        if (st.st_uid != 0 && st.st_uid != geteuid())
            return part + " belongs to another user";
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
            return part + " can be written by other users and lacks the sticky bit";
        if (at == std::string::npos)
            break;
    }
    return "";
}

HandOver MakeHandOver(const std::string& execProgram, const std::string& request, std::string& problem)
{
    HandOver made;
    std::string place = ChoosePlace(problem);
    if (place.empty())
        return made;
    char real[PATH_MAX];
    if (realpath(place.c_str(), real) == nullptr) {
        problem = "no folder for DOSBox could be made in " + place + ": " + std::strerror(errno);
        return made;
    }
    std::string base = real;
    std::string pattern = (base == "/" ? "" : base) + "/kaldro-dos-XXXXXX";
    if (pattern.size() > DosboxMountPathLongest) {
        problem = "the folder for DOSBox in " + place + " would have a path of " + std::to_string(pattern.size()) +
                  " characters, and DOSBox takes at most " + std::to_string(DosboxMountPathLongest) +
                  "; set TMPDIR to a shorter path";
        return made;
    }
    made.PlaceFd = open(real, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (made.PlaceFd < 0 || mkdtemp(pattern.data()) == nullptr) {
        problem = "no folder for DOSBox could be made in " + place + ": " + std::strerror(errno);
        RemoveHandOver(made);
        return made;
    }
    std::string name = pattern.substr(pattern.rfind('/') + 1);
    made.Fd = openat(made.PlaceFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (made.Fd < 0 || fstat(made.Fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        // Not the folder mkdtemp made: leave whatever it is alone.
        problem = "the folder for DOSBox, " + pattern + ", was replaced as it was made";
        if (made.Fd >= 0)
            close(made.Fd);
        close(made.PlaceFd);
        return HandOver{};
    }
    made.Path = pattern;
    std::strncpy(RunningName, name.c_str(), sizeof RunningName - 1);
    RunningPlaceFd = made.PlaceFd;
    RunningFd = made.Fd;
    SetEndingCleanUp(RemoveRunningHandOver);
    if (!CopyFile(execProgram, made.Fd, ExecName) || !MakeFile(made.Fd, RequestName, request) ||
        !MakeFile(made.Fd, ResultName, ResultRoom)) {
        problem = "the DOS game's start could not be prepared in " + pattern + ": " + std::strerror(errno);
        RemoveHandOver(made);
    }
    return made;
}

std::string ReadHandOverResult(const HandOver& handOver, bool& written)
{
    written = false;
    std::string bytes;
    int fd = handOver.Fd < 0 ? -1 : openat(handOver.Fd, ResultName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadSmall(fd, bytes, 512))
        written = bytes != ResultRoom;
    close(fd);
    return bytes;
}

void RemoveHandOver(HandOver& handOver)
{
    if (handOver.Fd >= 0) {
        SetEndingCleanUp(nullptr);
        RunningFd = RunningPlaceFd = -1;
        // Whatever DOSBox left on drive Y: besides the three files, then the folder.
        if (DIR* folder = fdopendir(dup(handOver.Fd))) {
            while (dirent* entry = readdir(folder))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                    unlinkat(handOver.Fd, entry->d_name, 0) != 0)
                    unlinkat(handOver.Fd, entry->d_name, AT_REMOVEDIR);
            closedir(folder);
        }
        std::string name = handOver.Path.substr(handOver.Path.rfind('/') + 1);
        unlinkat(handOver.PlaceFd, name.c_str(), AT_REMOVEDIR);
        close(handOver.Fd);
    }
    if (handOver.PlaceFd >= 0)
        close(handOver.PlaceFd);
    handOver = HandOver{};
}
