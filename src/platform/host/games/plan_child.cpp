// Planning what runs for a game: the program found in the games folder, a
// Linux executable run directly or a DOS program under DOSBox, or why not.
#include "platform/host/games/child.h"
#include "platform/host/emulated/dos_names.h"
#include "platform/host/games/dosbox.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ChildPlan RefusedPlan(uint16_t error, std::string reason)
{
    ChildPlan plan;
    plan.Error = error;
    plan.Reason = std::move(reason);
    return plan;
}

std::vector<std::string> SplitAtSpaces(const std::string& tail)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < tail.size()) {
        if (tail[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = tail.find(' ', i);
        if (end == std::string::npos)
            end = tail.size();
        words.push_back(tail.substr(i, end - i));
        i = end;
    }
    return words;
}

// Empty and relative entries are skipped: they name places relative to the
// current directory, which is the games folder, and a program there must not
// be started in place of the installed one.
std::string FindOnPath(const std::string& name, const std::string& pathEnv, const FileSystemView& fs)
{
    size_t start = 0;
    while (start <= pathEnv.size()) {
        size_t end = pathEnv.find(':', start);
        if (end == std::string::npos)
            end = pathEnv.size();
        std::string dir = pathEnv.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
            FileFacts facts = fs.Examine(candidate);
            if (facts.Kind == FileKind::Regular && facts.Executable)
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

namespace {

std::string Join(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

// A program name must stay one plain name on drive C: as DOS reads it: no
// sign of DOSBox's shell (variables, redirection, pipes, quoting), no byte
// outside printable ASCII, no space, and no backslash or colon, which would
// make it a path or a drive.
bool ChangesDosName(unsigned char c)
{
    return c == '%' || c == '<' || c == '>' || c == '|' || c == '"' || c < 0x20 || c >= 0x7F || c == ' ' ||
           c == '\\' || c == ':';
}

ChildPlan PlanNative(const std::string& folder, const std::string& name,
                     const std::string& tail, const FileFacts& facts)
{
    if (!facts.Executable)
        return RefusedPlan(DosAccessDenied, name + " is a Linux program without permission to execute it; "
                                       "allow it with: chmod +x " + name);
    if (tail.find('\0') != std::string::npos)
        return RefusedPlan(DosInvalidFormat,
                      "the command tail for " + name + " holds a NUL byte, which no Linux argument can carry");
    ChildPlan plan;
    plan.Kind = ChildKind::Native;
    plan.Reason = name + " is a Linux program: started directly";
    plan.Path = Join(folder, name);
    plan.Argv.push_back(name);
    for (std::string& word : SplitAtSpaces(tail))
        plan.Argv.push_back(std::move(word));
    return plan;
}

// The places joined for a message: "A", "A or B", "A, B or C".
std::string PlacesText(const std::vector<std::string>& places)
{
    if (places.empty())
        return "nowhere";
    std::string text = places[0];
    for (size_t i = 1; i < places.size(); ++i)
        text += (i + 1 == places.size() ? " or " : ", ") + places[i];
    return text;
}

ChildPlan PlanDos(const std::string& name, const std::string& tail, const std::string& pathEnv,
                  const FileSystemView& fs, const std::vector<std::string>& execPlaces)
{
    for (unsigned char c : name)
        if (ChangesDosName(c))
            return RefusedPlan(DosInvalidFormat, "the name " + name + " cannot be a DOS program's (it holds a space, "
                                            "\\, : or a sign DOS cannot show); rename the file");
    std::string dosbox = FindOnPath("dosbox", pathEnv, fs);
    if (dosbox.empty())
        return RefusedPlan(DosInvalidFormat, name + " is a DOS program, and DOSBox, which runs it, is not installed; "
                                        "install it with: apt-get install dosbox");
    // DOSBox's shell would change the tail (it puts a space in front), so a
    // DOS game starts only through KEXEC.COM, which passes it byte for byte.
    std::string execProgram;
    for (const std::string& place : execPlaces) {
        FileFacts exec = fs.Examine(place);
        if (exec.Kind == FileKind::Regular && exec.Readable) {
            execProgram = place;
            break;
        }
    }
    if (execProgram.empty())
        return RefusedPlan(DosInvalidFormat, "KEXEC.COM, which starts a DOS game in DOSBox with its exact command "
                                        "line, is missing (looked for " + PlacesText(execPlaces) +
                                        "); it is built and installed with kaldro when the compiler can make "
                                        "DOS programs");
    ChildPlan plan;
    plan.Kind = ChildKind::Dos;
    plan.Reason = name + " is a DOS program: started under " + dosbox + " by " + execProgram;
    plan.Path = dosbox;
    plan.DosName = name;
    plan.DosTail = tail;
    plan.ExecProgram = execProgram;
    return plan;
}

FileFacts ExamineOnDisk(const std::string& path)
{
    FileFacts facts;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        facts.Kind = errno == EACCES ? FileKind::Inaccessible : FileKind::Missing;
        return facts;
    }
    if (S_ISDIR(st.st_mode)) {
        facts.Kind = FileKind::Directory;
        return facts;
    }
    if (!S_ISREG(st.st_mode)) {
        facts.Kind = FileKind::Special;
        return facts;
    }
    facts.Kind = FileKind::Regular;
    facts.Executable = faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
    // Non-blocking, so a file swapped for a FIFO since the stat cannot hang us.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return facts;
    char head[4];
    ssize_t got;
    do
        got = read(fd, head, sizeof head);
    while (got < 0 && errno == EINTR);
    if (got >= 0) {
        facts.Readable = true;
        facts.Head.assign(head, static_cast<size_t>(got));
    }
    close(fd);
    return facts;
}

}  // namespace

std::string WhySeveralAreNamed(const std::string& name)
{
    return "several files in the games folder are named " + name + " apart from case; rename all but one";
}

FileSystemView DiskFileSystem()
{
    return {ExamineOnDisk, FolderEntries};
}

ChildPlan PlanChild(const std::string& folder, const std::string& program,
                    const std::string& tail, const std::string& pathEnv,
                    const FileSystemView& fs, const std::vector<std::string>& execPlaces)
{
    if (program.empty() || program == "." || program == ".." ||
        program.find('/') != std::string::npos || program.find('\0') != std::string::npos)
        return RefusedPlan(DosFileNotFound, "'" + program + "' is not a file name in the games folder");

    FileFacts facts;
    auto exists = [&](const std::string& n) {
        facts = fs.Examine(Join(folder, n));
        return facts.Kind != FileKind::Missing;
    };
    DosNameLookup found = LookUpDosName(program, exists, [&] { return fs.List(folder); });
    if (found.How == NameFound::None)
        return RefusedPlan(DosFileNotFound, "no file " + program + " in the games folder");
    if (found.How == NameFound::Several)
        return RefusedPlan(DosFileNotFound, WhySeveralAreNamed(program));
    std::string name = found.Name;
    if (found.How == NameFound::ApartFromCase)
        facts = fs.Examine(Join(folder, name));

    switch (facts.Kind) {
    case FileKind::Missing:
        return RefusedPlan(DosFileNotFound, "no file " + program + " in the games folder");
    case FileKind::Directory:
        return RefusedPlan(DosFileNotFound, name + " is a folder, not a program");
    case FileKind::Inaccessible:
        return RefusedPlan(DosAccessDenied, name + " cannot be looked at: no permission to search the games folder");
    case FileKind::Special:
        return RefusedPlan(DosInvalidFormat, name + " is a device, FIFO or socket, not a program file");
    case FileKind::Regular:
        break;
    }
    if (!facts.Readable)
        return RefusedPlan(DosAccessDenied, name + " cannot be read; allow it with: chmod +r " + name);

    // Linux runs what starts with an ELF header or "#!"; anything else is a
    // DOS program, since DOS loads by signature: an "MZ" header makes an
    // .EXE, every other file is a .COM image, whatever its name says.
    const std::string& head = facts.Head;
    if (head.compare(0, 4, "\x7F" "ELF") == 0 || head.compare(0, 2, "#!") == 0)
        return PlanNative(folder, name, tail, facts);
    return PlanDos(name, tail, pathEnv, fs, execPlaces);
}

ChildPlan PlanChild(const std::string& folder, const std::string& program,
                    const std::string& tail, const std::string& pathEnv,
                    const std::vector<std::string>& execPlaces)
{
    return PlanChild(folder, program, tail, pathEnv, DiskFileSystem(), execPlaces);
}
