// KEXEC.COM in a real DOSBox, started by the host as kaldro starts a game:
// the stand-in game (GAME.COM, a .COM image under an .EXE name) records the
// command tail it got, which must be the launcher's byte for byte, and its
// exit code comes back; a load that DOS refuses comes back as DOS's error.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include "dos_flows.h"
#include "dosbox_run.h"
#include "test_env.h"
#include "platform/host/games/dosbox.h"

namespace {

namespace fs = std::filesystem;

// A games folder as the current directory, and a "dosbox" on PATH that runs
// the real one headless, under a time-out, with a HOME of its own so that
// -userconf finds a fresh settings file there.
class ExecProgram : public ::testing::Test {
protected:
    fs::path Root, Games, OldCwd;
    std::string Path;

    void SetUp() override
    {
        char pattern[] = "/tmp/kaldro-kexec-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        Games = Root / "games";
        fs::create_directories(Games);
        fs::create_directories(Root / "bin");
        fs::create_directories(Root / "home");
        fs::copy_file(fs::path(DosBuildFolder) / "GAME.COM", Games / "PRINCE.EXE");
        std::ofstream(Root / "bin" / "dosbox")
            << "#!/bin/sh\n"
               "HOME='" << (Root / "home").string() << "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
               "exec timeout 90 dosbox \"$@\"\n";
        fs::permissions(Root / "bin" / "dosbox", fs::perms(0755));
        Path = (Root / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        setenv("XDG_STATE_HOME", (Root / "state").string().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        OldCwd = fs::current_path();
        fs::current_path(Games);
    }
    void TearDown() override
    {
        fs::current_path(OldCwd);
        unsetenv("XDG_STATE_HOME");
        if (!std::getenv("KALDRO_KEEP_DOS_RUNS"))
            fs::remove_all(Root);
    }
    std::string Kexec() const { return (fs::path(DosBuildFolder) / "KEXEC.COM").string(); }
};

TEST_F(ExecProgram, GivesTheGameItsTailByteForByteAndItsExitCodeBack)
{
    const std::string tails[] = {"ZULBRAN", "Pelmor -k", " /TEDLEVEL 7", " -DEVPARM -WARP 3 9", "",
                                 " %PATH% <in >out |more \"a\"  "};
    for (const std::string& tail : tails) {
        SCOPED_TRACE("tail '" + tail + "'");
        fs::remove(Games / "GAME.TXT");
        ChildPlan plan = PlanChild(".", "PRINCE.EXE", tail, Path, {Kexec()});
        ASSERT_EQ(plan.ExecProgram, Kexec()) << plan.Reason;
        std::string problem;
        int exitCode = -1;
        ASSERT_EQ(RunDosGame(plan, problem, &exitCode), 0) << problem;
        EXPECT_EQ(problem, "");
        std::map<std::string, std::string> game = ReadValues(Games / "GAME.TXT");
        ASSERT_FALSE(game.empty()) << "the stand-in game did not run; DOSBox's log:\n"
                                   << ReadAll(Root / "state" / "kaldro" / "dosbox.log");
        EXPECT_EQ(game["name"], "C:\\PRINCE.EXE");
        char length[3];
        std::snprintf(length, sizeof length, "%02X", static_cast<unsigned>(tail.size()));
        EXPECT_EQ(game["tail_length"], length);
        EXPECT_EQ(game["tail"], HexText(tail));
        EXPECT_EQ(exitCode, 7);  // what the stand-in game ends with
    }
}

// A game that ends with ESP's upper half set, as a 32-bit game may: KEXEC.COM
// takes its whole ESP back and still writes the result.
TEST_F(ExecProgram, ComesBackFromAGameThatLeavesEspSet)
{
    std::ofstream(Games / "GAMEMODE.TXT") << "E";
    ChildPlan plan = PlanChild(".", "PRINCE.EXE", "ZULBRAN", Path, {Kexec()});
    std::string problem;
    int exitCode = -1;
    EXPECT_EQ(RunDosGame(plan, problem, &exitCode), 0) << problem;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(exitCode, 7);
    EXPECT_EQ(ReadValues(Games / "GAME.TXT")["tail"], HexText("ZULBRAN"));
}

TEST_F(ExecProgram, PassesBackTheErrorOfALoadDosRefuses)
{
    ChildPlan plan = PlanChild(".", "PRINCE.EXE", " 1", Path, {Kexec()});
    plan.DosName = "NOSUCH.EXE";
    std::string problem;
    int exitCode = -1;
    EXPECT_EQ(RunDosGame(plan, problem, &exitCode), 2);
    EXPECT_EQ(problem, "DOS could not load NOSUCH.EXE (error 2, file not found)");
    EXPECT_EQ(exitCode, -1);
    EXPECT_FALSE(fs::exists(Games / "GAME.TXT"));
}

}  // namespace
