// Planning a game whose program is a Linux program of its own (a menu file's
// "linux ="): found in the games folder, by an absolute path or on PATH, and
// run directly with the tail split into arguments. No shell is involved.
#include "platform/host/games/child.h"

namespace {

bool Runnable(const FileFacts& facts)
{
    return facts.Kind == FileKind::Regular && facts.Executable;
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
        path = FindOnPath(program, pathEnv, fs);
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
