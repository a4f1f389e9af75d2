// kaldro --menu FILE: the menu file named on the command line.
#include <gtest/gtest.h>
#include "platform/host/command_line.h"

namespace {

TEST(CommandLineMenu, TheMenuFileIsTakenInBothForms)
{
    struct Case {
        std::vector<std::string> Args;
        CommandAction Action;
        std::string MenuFile, Folder;
    } cases[] = {
        {{"--menu", "my.ini", "games"}, CommandAction::Run, "my.ini", "games"},
        {{"--menu=/etc/kaldro.ini"}, CommandAction::Run, "/etc/kaldro.ini", ""},
        {{"games"}, CommandAction::Run, "", "games"},
        {{"--menu"}, CommandAction::Error, "", ""},
        {{"--menu="}, CommandAction::Error, "", ""},
        {{"--", "--menu"}, CommandAction::Run, "", "--menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        CommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Action, c.Action) << line.Problem;
        EXPECT_EQ(line.MenuFile, c.MenuFile);
        EXPECT_EQ(line.Folder, c.Folder);
    }
}

}  // namespace
