// DOS games in DOSBox, host side: the exec program's plan and hand-over with
// a stand-in dosbox that plays KEXEC.COM's part, and the one-line reasons a
// game could not run. KEXEC.COM itself runs in a real DOSBox in tests/dos.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>
#include "disk_table.h"
#include "dosbox_run_fixture.h"
#include "platform/host/games/dosbox.h"
#include "test_env.h"

namespace {

FileFacts Readable(const std::string& head) { return {FileKind::Regular, false, true, head}; }

// The three KEXEC.COM entries that differ in kind or flags let a test tell "absent", "present but
// unreadable" and "a folder of that name" apart. The ELF head is split into two literals because E
// is a hex digit and would otherwise be taken into the \x7F escape.
const std::map<std::string, FileFacts> Files = {
    {"/games/KEEN5.EXE", Readable(Mz)},
    {"/usr/bin/dosbox", {FileKind::Regular, true, true, "\x7F" "ELF"}},
    {"/opt/kaldro/KEXEC.COM", Readable("\xE9")},
    {"/src/build/dos/KEXEC.COM", Readable("\xE9")},
    {"/unreadable/KEXEC.COM", {FileKind::Regular, false, false, ""}},
    {"/folder/KEXEC.COM", {FileKind::Directory, true, false, ""}},
};

TEST(DosboxPlan, TheExecProgramTakesAnyTailAsItIs)
{
    // Tails with and without a leading space, an empty one, and ones with characters a shell would
    // act on. The last is built with an explicit length of 5: space, 80h, FFh, tab, 01h.
    const std::string tails[] = {"ZULBRAN", "Pelmor -k", " /TEDLEVEL 7", " -DEVPARM -WARP 3 9", "", "  2 ",
                                 " %PATH% <in >out |more \"a b\"", std::string(" \x80\xFF\t\x01", 5)};
    FileSystemView disk = Disk(Files);
    for (const std::string& tail : tails) {
        SCOPED_TRACE("tail '" + tail + "'");
        // The order of the places matters: the unreadable first one must be passed over, and the
        // second must win although the third is readable too.
        ChildPlan plan = PlanChild("/games", "KEEN5.EXE", tail, "/usr/bin", disk,
                                   {"/unreadable/KEXEC.COM", "/opt/kaldro/KEXEC.COM", "/src/build/dos/KEXEC.COM"});
        EXPECT_EQ(plan.Kind, ChildKind::Dos) << plan.Reason;
        EXPECT_EQ(plan.Path, "/usr/bin/dosbox");
        EXPECT_EQ(plan.ExecProgram, "/opt/kaldro/KEXEC.COM");
        EXPECT_EQ(plan.DosName, "KEEN5.EXE");
        EXPECT_EQ(plan.DosTail, tail);
    }
}

// DOSBox's shell would put a space in front of the tail, so without a
// readable KEXEC.COM nothing starts, whatever the tail, and the reason names
// every place that was looked in.
TEST(DosboxPlan, WithoutTheExecProgramNothingStarts)
{
    // Looked is the list as the message words it: "nowhere" for no places, " or " between two, and
    // a comma before the last pair for three.
    struct Case {
        std::vector<std::string> Places;
        std::string Looked;
    } cases[] = {
        {{}, "nowhere"},
        {{"/none/KEXEC.COM"}, "/none/KEXEC.COM"},
        {{"/none/KEXEC.COM", "/unreadable/KEXEC.COM"}, "/none/KEXEC.COM or /unreadable/KEXEC.COM"},
        {{"/none/KEXEC.COM", "/unreadable/KEXEC.COM", "/folder/KEXEC.COM"},
         "/none/KEXEC.COM, /unreadable/KEXEC.COM or /folder/KEXEC.COM"},
    };
    for (const Case& c : cases)
        for (const std::string tail : {"", " /TEDLEVEL 7", "ZULBRAN"}) {
            SCOPED_TRACE("looked for " + c.Looked + ", tail '" + tail + "'");
            // The disk still holds /usr/bin/dosbox and a readable game, so the refusal can only
            // come from the places given.
            ChildPlan plan = PlanChild("/games", "KEEN5.EXE", tail, "/usr/bin", Disk(Files), c.Places);
            EXPECT_EQ(plan.Kind, ChildKind::Refused);
            EXPECT_EQ(plan.Error, DosInvalidFormat);
            EXPECT_EQ(plan.Reason, "KEXEC.COM, which starts a DOS game in DOSBox with its exact command line, is "
                                   "missing (looked for " + c.Looked + "); it is built and installed with kaldro "
                                   "when the compiler can make DOS programs");
        }
}

TEST(DosboxPlan, TheExecProgramIsInstalledBesideKaldroOrInTheDosBuild)
{
    // Three places follow from the executable's folder, in this order: ../lib/kaldro, dos, ../dos.
    // For /src/build/host/kaldro that gives /src/build/lib/kaldro, /src/build/host/dos and
    // /src/build/dos. A path that does not start at the root gives no places.
    struct Case {
        std::string Executable;
        std::vector<std::string> Places;
    } cases[] = {
        {"/usr/bin/kaldro", {"/usr/lib/kaldro/KEXEC.COM", "/usr/bin/dos/KEXEC.COM", "/usr/dos/KEXEC.COM"}},
        {"/src/build/kaldro",
         {"/src/lib/kaldro/KEXEC.COM", "/src/build/dos/KEXEC.COM", "/src/dos/KEXEC.COM"}},
        {"/src/build/host/kaldro",
         {"/src/build/lib/kaldro/KEXEC.COM", "/src/build/host/dos/KEXEC.COM", "/src/build/dos/KEXEC.COM"}},
        {"kaldro", {}},
        {"bin/kaldro", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExecProgramPlaces(c.Executable), c.Places) << c.Executable;
}

// The stand-in plays KEXEC.COM: from the folder mounted as Y: it keeps the
// request, the program's bytes and the room for the result, and writes the
// result given.
TEST_F(DosboxRun, TheHandOverCarriesTheTailAndBringsBackTheResult)
{
    Write(Games / "KEEN5.EXE", Mz, fs::perms(0644));
    Write(Root / "KEXEC.COM", "exec program's bytes", fs::perms(0644));
    fs::create_directory(Root / "seen");
    MakeDosbox("y=$(echo \"$6\" | sed 's/^mount y \"\\(.*\\)\"$/\\1/')\n"
               "echo \"$y\" > '" + (Root / "mounted").string() + "'\n"
               "cp \"$y/KEXEC.REQ\" \"$y/KEXEC.COM\" \"$y/KEXEC.RES\" '" + (Root / "seen").string() + "/'\n"
               "[ ! -e '" + (Root / "result").string() + "' ] || cat '" + (Root / "result").string() +
               "' > \"$y/KEXEC.RES\"\n");
    struct Case {
        std::string Tail, Result;
        uint16_t Error;
        int ExitCode;
        std::string Problem;
    } cases[] = {
        {"ZULBRAN", "exec=0000\r\nreturn=0007\r\n", 0, 7, ""},
        {" %1 \"a\" >b", "exec=0000\r\nreturn=0100\r\n", 0, 0, ""},
        {" /TEDLEVEL 7", "exec=0008\r\nreturn=0000\r\n", 8, -1, "DOS could not load KEEN5.EXE (error 8, not enough memory)"},
        {"", "none", 0, -1, ""},  // no result: the window was closed while the game ran
        // The result could not be written whole (a full file system).
        {" 1", "", 0, -1, "what came of starting KEEN5.EXE is not known: KEXEC.COM could not write it into "},
        {" 2", "exec=0008\r\n", 0, -1, "what came of starting KEEN5.EXE is not known: KEXEC.COM could not write it into "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tail '" + c.Tail + "'");
        fs::remove(Root / "result");
        if (c.Result != "none")
            Write(Root / "result", c.Result, fs::perms(0644));
        ChildPlan plan = PlanChild(".", "KEEN5.EXE", c.Tail, (Root / "bin").string(), {(Root / "KEXEC.COM").string()});
        std::string problem;
        int exitCode = 99;
        EXPECT_EQ(RunDosGame(plan, problem, &exitCode), c.Error);
        EXPECT_EQ(exitCode, c.ExitCode);
        EXPECT_EQ(problem.substr(0, c.Problem.size()), c.Problem);
        EXPECT_EQ(problem.empty(), c.Problem.empty()) << problem;

        std::string mounted = ReadAll(Root / "mounted");
        ASSERT_FALSE(mounted.empty());
        mounted.pop_back();
        EXPECT_EQ(mounted.rfind((Root / "tmp" / "kaldro-dos-").string(), 0), 0u) << mounted;
        // The stand-in records its arguments, one a line.
        EXPECT_EQ(ReadAll(Root / "args"), ExpectedDosboxArgs(mounted));
        EXPECT_EQ(ReadAll(Root / "seen" / "KEXEC.REQ"), std::string("KEEN5.EXE\0", 10) + c.Tail);
        EXPECT_EQ(ReadAll(Root / "seen" / "KEXEC.COM"), "exec program's bytes");
        // Room for the longest result is taken before DOSBox starts, so
        // that a full file system cannot lose it.
        EXPECT_GE(ReadAll(Root / "seen" / "KEXEC.RES").size(), std::string("exec=0000\r\nreturn=0000\r\n").size());
        EXPECT_FALSE(fs::exists(mounted)) << "the hand-over folder is left behind";
    }
}

// Every way a game fails to start gives one line that says why and what to do.
TEST_F(DosboxRun, FailuresAreExplained)
{
    using Vars = std::map<std::string, std::optional<std::string>>;
    std::string log = (Root / "state" / "kaldro" / "dosbox.log").string();
    // Set before the loop, so that dropping a case's own variables leaves it in place.
    SetEnv("PATH", (Root / "bin").string());  // the stand-in or no dosbox at all
    // Two cases hinge on more than the exit code: a start-up failure exits with 0 and is known by
    // its "Exit to error:" line, and an interrupt from the keyboard counts as a normal end while
    // signal 9 does not. The '\'' in a body is how the shell writes an apostrophe inside single
    // quotes.
    struct Case {
        const char* What;
        std::string Content;
        fs::perms Mode;
        std::string Dosbox;  // the stand-in's body; empty: no dosbox
        Vars Environment;
        uint16_t Error;
        std::string Problem;
    } cases[] = {
        {"DOSBox not installed", Mz, fs::perms(0644), "", {}, DosInvalidFormat,
         "GAME.EXE is a DOS program, and DOSBox, which runs it, is not installed; install it with: apt-get install "
         "dosbox"},
        {"not executable", "#!/bin/sh\n", fs::perms(0644), "", {}, DosAccessDenied,
         "GAME.EXE is a Linux program without permission to execute it; allow it with: chmod +x GAME.EXE"},
        {"no display", Mz, fs::perms(0644), "exit 0\n",
         {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}},
         DosInvalidFormat,
         "DOSBox has no graphical display to show GAME.EXE on (none of DISPLAY, WAYLAND_DISPLAY or "
         "SDL_VIDEODRIVER is set); start kaldro in a graphical session"},
        {"DOSBox fails to start", Mz, fs::perms(0644),
         "echo 'DOSBox version 0.74-3'\necho 'Exit to error: Can'\\''t init SDL Couldn'\\''t open X11 display'\nexit 0\n",
         {}, DosInvalidFormat,
         "DOSBox could not run GAME.EXE: Can't init SDL Couldn't open X11 display; its log is " + log},
        {"DOSBox ends with an error", Mz, fs::perms(0644), "exit 3\n", {}, DosInvalidFormat,
         "DOSBox ended with exit code 3 running GAME.EXE; its log is " + log},
        {"DOSBox killed", Mz, fs::perms(0644), "kill -KILL $$\n", {}, DosInvalidFormat,
         "DOSBox ended by signal 9 running GAME.EXE; its log is " + log},
        {"DOSBox interrupted from the keyboard", Mz, fs::perms(0644), "kill -INT $$\n", {}, 0, ""},
        {"interpreter missing", "#!/nonexistent/sh\n", fs::perms(0755), "", {}, DosFileNotFound,
         "GAME.EXE could not be started: No such file or directory"},
    };
    std::string kexec = (Root / "KEXEC.COM").string();
    // KEXEC.COM is present for the whole loop, so its absence cannot be the reason for any case's
    // failure.
    Write(kexec, "exec program's bytes", fs::perms(0644));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove(Root / "bin" / "dosbox");
        // The script records its arguments here, so a leftover from an earlier case would look
        // like a start in this one.
        fs::remove(Root / "args");
        if (!c.Dosbox.empty())
            MakeDosbox(c.Dosbox);
        Write(Games / "GAME.EXE", c.Content, c.Mode);
        size_t envBefore = Env.size();
        // A value of nullopt stands for a variable that is not set.
        for (const auto& [name, value] : c.Environment)
            SetEnv(name.c_str(), value);
        ExecRequest request;
        request.Program = "GAME.EXE";
        request.TailText = " 1";
        std::string problem;
        EXPECT_EQ(RunGameProcess(request, problem, {kexec}), c.Error);
        EXPECT_EQ(problem, c.Problem);
        // The std::string makes this compare the text; two const char pointers would be compared
        // by address.
        if (c.What == std::string("no display")) {
            EXPECT_FALSE(fs::exists(Root / "args")) << "DOSBox was started without a display";
        }
        // Drops just the entries this case added, back to the count taken before them.
        while (Env.size() > envBefore)
            Env.pop_back();
    }
    // Without KEXEC.COM, DOSBox is not started at all.
    {
        fs::remove(Root / "args");
        // This dosbox would succeed if started, so both the error and the missing args file come
        // from KEXEC.COM being absent.
        MakeDosbox("exit 0\n");
        Write(Games / "GAME.EXE", Mz, fs::perms(0644));
        ExecRequest request;
        request.Program = "GAME.EXE";
        std::string problem;
        EXPECT_EQ(RunGameProcess(request, problem, {(Root / "none" / "KEXEC.COM").string()}), DosInvalidFormat);
        EXPECT_NE(problem.find("KEXEC.COM, which starts a DOS game in DOSBox with its exact command line, is "
                               "missing (looked for " + (Root / "none" / "KEXEC.COM").string() + ")"),
                  std::string::npos) << problem;
        EXPECT_FALSE(fs::exists(Root / "args")) << "DOSBox was started without KEXEC.COM";
    }
    // A file that cannot be read: planned from its facts, and on the disk
    // where the test does not run as root, which reads every file.
    std::map<std::string, FileFacts> unreadable = {{"/games/GAME.EXE", {FileKind::Regular, true, false, ""}}};
    // This disk has neither dosbox nor KEXEC.COM, yet the reason names the unreadable game, so
    // that is reported ahead of both.
    EXPECT_EQ(PlanChild("/games", "GAME.EXE", "", "/usr/bin", Disk(unreadable)).Reason,
              "GAME.EXE cannot be read; allow it with: chmod +r GAME.EXE");
    if (geteuid() != 0) {
        // Mode 0200 lets the owner write but not read.
        Write(Games / "GAME.EXE", Mz, fs::perms(0200));
        std::string problem;
        ExecRequest request;
        request.Program = "GAME.EXE";
        EXPECT_EQ(RunGameProcess(request, problem), DosAccessDenied);
        EXPECT_EQ(problem, "GAME.EXE cannot be read; allow it with: chmod +r GAME.EXE");
    }
}

}  // namespace
