// Running a game as a child process of the host launcher. The launcher's DOS
// load-and-execute call names a program in the games folder (the current
// directory) and gives its command tail; the host either starts that program
// directly (a Linux executable or script) or starts a DOS program under
// DOSBox, and waits for it.
//
// Planning is separate from running: PlanChild decides what to run, or why
// not, from what a FileSystemView reports, so it can be checked without disk.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "platform/host/emulated/dos_errors.h"
#include "platform/host/emulated/emulated_pc.h"

enum class FileKind {
    Missing,       // nothing by that name
    Directory,
    Regular,
    Special,       // a device, FIFO or socket: never opened or run
    Inaccessible,  // the name cannot even be looked at (no search permission)
};

// What the planner needs to know about one path.
struct FileFacts {
    FileKind Kind = FileKind::Missing;
    bool Executable = false;  // the caller may execute it
    bool Readable = false;    // its first bytes could be read
    std::string Head;         // its first bytes, at most four
};

// The file system as the planner sees it. Paths are "<folder>/<name>".
struct FileSystemView {
    std::function<FileFacts(const std::string& path)> Examine;
    // The names in a folder, without "." and "..".
    std::function<std::vector<std::string>(const std::string& folder)> List;
};

// The real disk.
FileSystemView DiskFileSystem();

enum class ChildKind { Refused, Native, Dos };

struct ChildPlan {
    ChildKind Kind = ChildKind::Refused;
    uint16_t Error = 0;             // the DOS error code when refused
    std::string Reason;             // what was decided and why, for logs
    std::string Path;               // what execv runs
    std::vector<std::string> Argv;  // argv[0] first
    // A DOS program: its name on drive C: and its command tail as given, and
    // the exec program that starts it with that tail byte for byte (Argv is
    // made when it runs, see dosbox.h).
    std::string DosName, DosTail, ExecProgram;
};

// What both planners below build with: a plan that refuses with a DOS error
// code and the reason told to the user, a tail split at its spaces into
// arguments (runs of spaces part words; no quoting, no shell), and the first
// absolute PATH entry that holds an executable regular file `name` ("" for none).
ChildPlan RefusedPlan(uint16_t error, std::string reason);
std::vector<std::string> SplitAtSpaces(const std::string& tail);
std::string FindOnPath(const std::string& name, const std::string& pathEnv, const FileSystemView& fs);

// Plans running `program` from `folder` with the command tail `tail`:
// the name is looked for in that folder alone, exactly first and otherwise as
// the one name that matches it without regard to case. Linux executables
// (ELF files, "#!" scripts) run directly with the tail split at spaces; every
// other file is a DOS program, as DOS sees it (an "MZ" header or a .COM
// image, whatever the name), and runs under the first absolute "dosbox" on
// `pathEnv`, which mounts the current directory as C:, through the exec
// program (KEXEC.COM) at the first of `execPlaces` that holds a readable
// one, so that the tail reaches the game exactly. Without one, a DOS program
// is refused: DOSBox's shell would change its tail.
ChildPlan PlanChild(const std::string& folder, const std::string& program,
                    const std::string& tail, const std::string& pathEnv,
                    const FileSystemView& fs, const std::vector<std::string>& execPlaces = {});
ChildPlan PlanChild(const std::string& folder, const std::string& program,
                    const std::string& tail, const std::string& pathEnv,
                    const std::vector<std::string>& execPlaces = {});

// Plans running a Linux program that the menu file names for a game: a name
// found in the games folder (`folder` is the current directory) or else on
// the absolute entries of `pathEnv`, or an absolute path; it runs directly
// with the tail split at spaces.
ChildPlan PlanNativeProgram(const std::string& program, const std::string& tail, const std::string& pathEnv,
                            const FileSystemView& fs);

// Where DOSBox's output goes: $XDG_STATE_HOME/kaldro/dosbox.log, or
// $HOME/.local/state/kaldro/dosbox.log when XDG_STATE_HOME is unset or not an
// absolute path; empty when neither gives a place (the output is discarded).
std::string DosboxLogPath(const char* xdgStateHome, const char* home);

// The DOS error code for an errno that execv failed with.
uint16_t DosErrorForExecErrno(int error);

// How a started child ended: its wait status, or the errno execv failed with.
struct ChildEnd {
    int Status = 0;
    int ExecErrno = 0;
};

// Starts a planned child, waits for it and returns 0, or returns the DOS
// error code when the plan was refused or the child could not be started;
// `end`, when given, gets how it ended.
// While the child runs, SIGINT and SIGQUIT are ignored by the launcher; the
// child starts with their default actions, the launcher's environment and its
// terminal, except that a DOS program's DOSBox writes its output to `output`
// (the log, a descriptor the caller keeps), or without one to nothing; it
// gets no open file but the standard three.
uint16_t RunPlannedChild(const ChildPlan& plan, ChildEnd* end = nullptr, int output = -1);

// The host's load-and-execute: plans the request against the current
// directory, the real PATH and the exec program at `execPlaces` (by default
// the places for this kaldro, see dosbox.h), and runs it. The child's own
// exit code is not looked at. When the game could not run, `problem` gets
// one line that says why and what to do.
uint16_t RunGameProcess(const ExecRequest& request, std::string& problem,
                        const std::vector<std::string>& execPlaces);
uint16_t RunGameProcess(const ExecRequest& request, std::string& problem);

// For a load-and-execute call whose program is not in the games folder: one
// line that says why (no file by that name, or several named so apart from
// case) and what to do.
std::string WhyGameIsMissing(const ExecRequest& request);
// The line for a name that DOS takes for several files of the games folder
// (they differ only in case), whether it was to be opened or run.
std::string WhySeveralAreNamed(const std::string& name);
