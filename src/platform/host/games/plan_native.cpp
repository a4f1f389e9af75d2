// Planning a game whose program is a Linux program of its own (a menu file's
// "linux ="): found in the games folder, by an absolute path or on PATH, and
// run directly with the tail split into arguments. No shell is involved.
#include "platform/host/games/child.h"

namespace {

bool Runnable(const FileFacts& facts)
{
    return facts.Kind == FileKind::Regular && facts.Executable;
}

// The first absolute PATH entry that holds a runnable `name`; relative and
// empty entries would name places in the games folder and are skipped.
std::string OnPath(const std::string& name, const std::string& pathEnv, const FileSystemView& fs)
{
    size_t start = 0;
    while (start <= pathEnv.size()) {
        size_t end = pathEnv.find(':', start);
        if (end == std::string::npos)
            end = pathEnv.size();
        std::string dir = pathEnv.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
            if (Runnable(fs.Examine(candidate)))
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

}  // namespace

ChildPlan PlanNativeProgram(const std::string& program, const std::string& tail, const std::string& pathEnv,
                            const FileSystemView& fs)
{
    if (program.empty() || program.find('\0') != std::string::npos)
        return RefusedPlan(DosFileNotFound, "the menu file names no Linux program");
    if (tail.find('\0') != std::string::npos)
        return RefusedPlan(DosInvalidFormat,
                      "the command tail for " + program + " holds a NUL byte, which no Linux argument can carry");
    std::string path;
    if (program[0] == '/') {
        path = program;
    } else if (program.find('/') != std::string::npos) {
        return RefusedPlan(DosFileNotFound, "'" + program + "' is neither a name nor an absolute path; "
                                       "write the program's whole path in the menu file");
    } else if (Runnable(fs.Examine("./" + program))) {
        path = "./" + program;
    } else {
        path = OnPath(program, pathEnv, fs);
        if (path.empty())
            return RefusedPlan(DosFileNotFound, "no program " + program + " in the games folder or on PATH; "
                                           "install it or write its whole path in the menu file");
    }
    FileFacts facts = fs.Examine(path);
    if (facts.Kind != FileKind::Regular)
        return RefusedPlan(DosFileNotFound, path + " is no program file");
    if (!facts.Executable)
        return RefusedPlan(DosAccessDenied, path + " is a Linux program without permission to execute it; "
                                       "allow it with: chmod +x " + path);
    ChildPlan plan;
    plan.Kind = ChildKind::Native;
    plan.Reason = path + " is a Linux program of the menu file: started directly";
    plan.Path = path;
    plan.Argv.push_back(program);
    for (std::string& word : SplitAtSpaces(tail))
        plan.Argv.push_back(std::move(word));
    return plan;
}
