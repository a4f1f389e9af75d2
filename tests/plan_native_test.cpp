// A menu file's Linux program: where it is found (the games folder, an
// absolute path, PATH) and what runs, with no shell and the tail split.
#include <gtest/gtest.h>
#include <map>
#include "disk_table.h"
#include "platform/host/games/child.h"

namespace {

const FileFacts Program{FileKind::Regular, true, true, "\x7F" "ELF"};
const FileFacts NotExecutable{FileKind::Regular, false, true, "\x7F" "ELF"};
const FileFacts Folder{FileKind::Directory, true, false, ""};

TEST(PlanNative, FoundInTheGamesFolderByPathOrOnPathAndRunDirectly)
{
    const FileSystemView disk = Disk({{"./duke3d", Program},
                                      {"/usr/games/chocolate-doom", Program},
                                      {"/opt/doom/bin/prboom", Program},
                                      {"/usr/games/noexec", NotExecutable},
                                      {"./folder", Folder},
                                      {"relative/chocolate-doom", Program}});
    const std::string path = "relative:/usr/local/bin:/usr/games";
    struct Case {
        const char* Program;
        const char* Tail;
        ChildKind Kind;
        std::string Path;
        std::vector<std::string> Argv;
    } cases[] = {
        {"chocolate-doom", " -iwad freedoom2.wad  -warp 12", ChildKind::Native, "/usr/games/chocolate-doom",
         {"chocolate-doom", "-iwad", "freedoom2.wad", "-warp", "12"}},
        {"duke3d", "", ChildKind::Native, "./duke3d", {"duke3d"}},
        {"/opt/doom/bin/prboom", "-warp 1 2", ChildKind::Native, "/opt/doom/bin/prboom",
         {"/opt/doom/bin/prboom", "-warp", "1", "2"}},
        // A shell's signs are only bytes of an argument.
        {"duke3d", "; rm -rf ~ $(x) `y` | z", ChildKind::Native, "./duke3d",
         {"duke3d", ";", "rm", "-rf", "~", "$(x)", "`y`", "|", "z"}},
        {"prboom", "", ChildKind::Refused, "", {}},                 // on no PATH entry
        {"noexec", "", ChildKind::Refused, "", {}},                 // found, not executable
        {"folder", "", ChildKind::Refused, "", {}},
        {"bin/prboom", "", ChildKind::Refused, "", {}},             // a relative path
        {"/usr/games/missing", "", ChildKind::Refused, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Program);
        ChildPlan plan = PlanNativeProgram(c.Program, c.Tail, path, disk);
        EXPECT_EQ(plan.Kind, c.Kind) << plan.Reason;
        EXPECT_EQ(plan.Path, c.Path);
        EXPECT_EQ(plan.Argv, c.Argv);
        EXPECT_EQ(plan.Reason.empty(), false);
    }
}

}  // namespace
