// The hand-over folder of a DOS game: where it is made, its files, its removal.
#include "platform/host/games/hand_over.h"
#include "platform/host/terminal/signals.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// "<TMPDIR>/kaldro-dos-XXXXXX" is this much longer than TMPDIR.
const char FolderPrefix[] = "kaldro-dos-";
constexpr size_t FolderNameLength = sizeof FolderPrefix - 1 + 6;

// A place walked to from / one name at a time, each name looked up once,
// relative to the folder before it: the folder's descriptor, its path with
// every link resolved, and why it is no place for the hand-over folder.
struct Place {
    int Fd = -1;          // the folder reached, open as a path only
    std::string Path;     // its path, without links
    std::string Unsafe;   // why it is no place, empty when it is one
    bool Danger = false;  // the reason is another user's reach, not a plain fault
};

// Why a folder (or a link on the way) is within another user's reach, or
// empty: it must be root's or the user's, and a folder others may write to
// must have the sticky bit (as /tmp), under which no one else may rename or
// remove what is the user's.
std::string OthersReach(const struct stat& st, const std::string& path)
{
    if (st.st_uid != 0 && st.st_uid != geteuid())
        return path + " belongs to another user";
    if (S_ISDIR(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
        return path + " can be written by other users and lacks the sticky bit";
    return "";
}

// The names of a path, the last first, for walking by popping them.
void PushNames(const std::string& path, std::vector<std::string>& names)
{
    size_t end = path.size();
    while (end > 0) {
        size_t slash = path.rfind('/', end - 1);
        size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin)
            names.push_back(path.substr(begin, end - begin));
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}

// Walks to `folder` (an absolute path): a link is read where it is met and
// its target walked on, and every folder reached and every link met is
// checked as it is opened, so that the folder at the end is exactly the
// one whose way was checked, whatever changes under the name meanwhile.
Place WalkTo(const std::string& folder)
{
    Place place;
    auto stop = [&](std::vector<int>& fds, std::string why, bool danger) {
        for (int fd : fds)
            close(fd);
        place.Unsafe = std::move(why);
        place.Danger = danger;
        return place;
    };
    std::vector<int> fds;  // "/" and each folder below it, down to where the walk is
    std::vector<std::string> walked;
    auto pathOf = [&](const std::string& name) {
        std::string path;
        for (const std::string& part : walked)
            path += "/" + part;
        return name.empty() ? (path.empty() ? "/" : path) : path + "/" + name;
    };
    std::vector<std::string> names;
    PushNames(folder, names);
    int links = 0;
    for (bool fromRoot = true; fromRoot || !names.empty();) {
        if (fromRoot) {
            for (int fd : fds)
                close(fd);
            fds.clear();
            walked.clear();
            fromRoot = false;
            int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            if (root < 0 || fstat(root, &st) != 0) {
                if (root >= 0)
                    close(root);
                return stop(fds, std::string("it cannot be used (") + std::strerror(errno) + ")", false);
            }
            fds.push_back(root);
            if (std::string why = OthersReach(st, "/"); !why.empty())
                return stop(fds, why, true);
            continue;
        }
        std::string name = names.back();
        names.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            if (fds.size() > 1) {
                close(fds.back());
                fds.pop_back();
                walked.pop_back();
            }
            continue;
        }
        std::string path = pathOf(name);
        int fd = openat(fds.back(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            int error = errno;
            if (fd >= 0)
                close(fd);
            if (error == ENOENT)
                return stop(fds, path + " does not exist", false);
            return stop(fds, path + " cannot be used (" + std::strerror(error) + ")", false);
        }
        if (std::string why = OthersReach(st, path); !why.empty()) {
            close(fd);
            return stop(fds, why, true);
        }
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            ssize_t got = readlinkat(fd, "", target, sizeof target);
            close(fd);
            if (got <= 0 || got == static_cast<ssize_t>(sizeof target) || ++links > 40)
                return stop(fds, path + " is a link that cannot be followed", false);
            std::string to(target, static_cast<size_t>(got));
            PushNames(to, names);
            fromRoot = to[0] == '/';
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            close(fd);
            return stop(fds, path + " is not a folder", false);
        }
        fds.push_back(fd);
        walked.push_back(name);
    }
    place.Fd = fds.back();
    fds.pop_back();
    for (int fd : fds)
        close(fd);
    place.Path = pathOf("");
    return place;
}

// Room for the hand-over folder's name within what DOSBox mounts.
bool HasRoomForFolder(const Place& place)
{
    return (place.Path == "/" ? 0 : place.Path.size()) + 1 + FolderNameLength <= DosboxMountPathLongest;
}

// The place to make the folder in, or one without a descriptor and with
// `problem` set. The user's own runtime folder goes first, where it is
// safe and short enough; otherwise TMPDIR or /tmp, which must be both.
Place ChoosePlace(std::string& problem)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && MountsAsIs(runtime)) {
        Place place = WalkTo(runtime);
        if (place.Fd >= 0 && HasRoomForFolder(place))
            return place;
        if (place.Fd >= 0)
            close(place.Fd);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string name = tmp && MountsAsIs(tmp) ? tmp : "/tmp";
    Place place = WalkTo(name);
    if (place.Fd < 0) {
        problem = "no folder for DOSBox is made in " + name + ": " + place.Unsafe +
                  (place.Danger ? ", so another user could put a program of theirs in its place" : "") +
                  "; set TMPDIR to a folder of your own";
    } else if (!HasRoomForFolder(place)) {
        size_t length = (place.Path == "/" ? 0 : place.Path.size()) + 1 + FolderNameLength;
        problem = "the folder for DOSBox in " + name + " would have a path of " + std::to_string(length) +
                  " characters, and DOSBox takes at most " + std::to_string(DosboxMountPathLongest) +
                  "; set TMPDIR to a shorter path";
        close(place.Fd);
        place.Fd = -1;
    }
    return place;
}

// A new folder of the user's alone in the place, with a name no one can
// guess; its name, or empty with errno set.
std::string MakeFolderIn(int placeFd)
{
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int tries = 0; tries < 100; ++tries) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return "";
        std::string name = FolderPrefix;
        for (unsigned char byte : random)
            name += letters[byte % (sizeof letters - 1)];
        if (mkdirat(placeFd, name.c_str(), 0700) == 0)
            return name;
        if (errno != EEXIST)
            return "";
    }
    return "";
}

}  // namespace

void RemoveRunningHandOver()
{
    if (RunningFd < 0)
        return;
    for (const char* name : FileNames)
        unlinkat(RunningFd, name, 0);
    unlinkat(RunningPlaceFd, RunningName, AT_REMOVEDIR);
}

HandOver MakeHandOver(const std::string& execProgram, const std::string& request, std::string& problem)
{
    HandOver made;
    Place place = ChoosePlace(problem);
    if (place.Fd < 0)
        return made;
    made.PlaceFd = place.Fd;
    std::string name = MakeFolderIn(made.PlaceFd);
    if (name.empty()) {
        problem = "no folder for DOSBox could be made in " + place.Path + ": " + std::strerror(errno);
        RemoveHandOver(made);
        return made;
    }
    std::string path = (place.Path == "/" ? "" : place.Path) + "/" + name;
    made.Fd = openat(made.PlaceFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (made.Fd < 0 || fstat(made.Fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        // Not the folder just made: leave whatever it is alone.
        problem = "the folder for DOSBox, " + path + ", was replaced as it was made";
        if (made.Fd >= 0)
            close(made.Fd);
        close(made.PlaceFd);
        return HandOver{};
    }
    made.Path = path;
    std::strncpy(RunningName, name.c_str(), sizeof RunningName - 1);
    RunningPlaceFd = made.PlaceFd;
    RunningFd = made.Fd;
    SetEndingCleanUp(RemoveRunningHandOver);
    if (!CopyFile(execProgram, made.Fd, ExecName) || !MakeFile(made.Fd, RequestName, request) ||
        !MakeFile(made.Fd, ResultName, ResultRoom)) {
        problem = "the DOS game's start could not be prepared in " + path + ": " + std::strerror(errno);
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
