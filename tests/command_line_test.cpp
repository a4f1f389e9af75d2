// The command line: the games folder, --adapter, help and version, and the
// wrong ones with the line that says what is wrong.
#include <gtest/gtest.h>
#include "platform/host/command_line.h"

TEST(CommandLine, FolderAdapterHelpAndVersion)
{
    // Args begins after the program's own name. Options may come before or after the folder, and
    // "--" ends them, so "-games" can be a folder. An empty Folder means none was given.
    struct Case {
        std::vector<std::string> Args;
        CommandAction Action;
        std::string Folder;
        std::optional<Adapter> Chosen;
    } cases[] = {
        {{}, CommandAction::Run, "", std::nullopt},
        {{"games"}, CommandAction::Run, "games", std::nullopt},
        {{"--adapter", "cga"}, CommandAction::Run, "", Adapter::Cga},
        {{"--adapter=mda", "/d"}, CommandAction::Run, "/d", Adapter::Mda},
        {{"/d", "--adapter", "ega"}, CommandAction::Run, "/d", Adapter::Ega},
        {{"--adapter", "vga"}, CommandAction::Run, "", Adapter::Vga},
        {{"--", "-games"}, CommandAction::Run, "-games", std::nullopt},
        {{"-h"}, CommandAction::Help, "", std::nullopt},
        {{"x", "--help"}, CommandAction::Help, "", std::nullopt},
        {{"--version"}, CommandAction::Version, "", std::nullopt},
    };
    for (const Case& c : cases) {
        CommandLine line = ParseCommandLine(c.Args);
        // The run without arguments has no first one to name in a failure message.
        std::string name = c.Args.empty() ? "(none)" : c.Args[0];
        EXPECT_EQ(line.Action, c.Action) << name;
        // For help and version the folder and adapter are not compared, so what becomes of the "x"
        // before --help is left open.
        if (c.Action == CommandAction::Run) {
            EXPECT_EQ(line.Folder, c.Folder) << name;
            EXPECT_EQ(line.Chosen, c.Chosen) << name;
        }
    }
}

TEST(CommandLine, WrongOnesSayWhatIsWrong)
{
    // The whole message is compared. A missing value and an empty one differ: "--adapter" asks for
    // a value, "--adapter=" reports an unknown adapter ''. Adapter names are case-sensitive, so
    // "VGA" is refused.
    struct Case {
        std::vector<std::string> Args;
        const char* Problem;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see kaldro --help)"},
        {{"-x", "games"}, "unknown option '-x' (see kaldro --help)"},
        {{"--adapter"}, "--adapter needs one of vga, ega, cga, mda (see kaldro --help)"},
        {{"--adapter", "VGA"}, "unknown adapter 'VGA'; choose one of vga, ega, cga, mda (see kaldro --help)"},
        {{"--adapter="}, "unknown adapter ''; choose one of vga, ega, cga, mda (see kaldro --help)"},
        {{"a", "b"}, "one games folder only, not also 'b' (see kaldro --help)"},
        {{""}, "the games folder's name is empty (see kaldro --help)"},
    };
    for (const Case& c : cases) {
        CommandLine line = ParseCommandLine(c.Args);
        // Each case here has at least one argument, so the first can be used without a check.
        EXPECT_EQ(line.Action, CommandAction::Error) << c.Args[0];
        EXPECT_EQ(line.Problem, c.Problem) << c.Args[0];
    }
}
