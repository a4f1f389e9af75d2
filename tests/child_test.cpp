// Games as child processes: what is planned for a program name and tail, and
// real runs of stand-in programs in a temporary games folder.
#include <gtest/gtest.h>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include "games_table.h"
#include "platform/host/games/child.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// A disk made of facts, so planning is checked without touching the real one.
struct FakeDisk {
    // Keys are full paths. A folder exists for the planner only where it has an entry of its own,
    // as /games/SAVES does; having files below it is not enough.
    std::map<std::string, FileFacts> Files;

    // Both functions hold a pointer to this disk, not a copy, so a view must not outlive it. Files
    // added to the disk later show through a view taken earlier.
    FileSystemView View() const
    {
        return {
            [this](const std::string& path) {
                auto it = Files.find(path);
                // A path with no entry gets default facts instead of an error, so a test describes
                // a missing file by leaving it out.
                return it == Files.end() ? FileFacts{} : it->second;
            },
            [this](const std::string& folder) {
                std::vector<std::string> names;
                // The slash at the end keeps a sibling such as /games2 out of the listing of
                // /games. The prefix "/games/" is 7 characters long, so "/games/NATIVE" yields
                // "NATIVE"; a path with another slash after the prefix lies deeper and is dropped.
                std::string prefix = folder + "/";
                for (const auto& [path, facts] : Files)
                    if (path.compare(0, prefix.size(), prefix) == 0 &&
                        path.find('/', prefix.size()) == std::string::npos)
                        names.push_back(path.substr(prefix.size()));
                return names;
            },
        };
    }
};

// The head is cut to four bytes, so "DOWN RIDER" is seen as "DOWN" and "hello" as "hell". An empty
// head stays empty, which gives EMPTY.EXE its facts.
FileFacts File(const std::string& head, bool executable)
{
    return {FileKind::Regular, executable, true, head.substr(0, 4)};
}

// The literal is in two pieces because a hex escape takes in every hex digit that follows: written
// as one, the E of ELF would become part of the escape.
const std::string Elf = "\x7F" "ELF";
const std::string Script = "#!/b";
// The length is given because the string ends in a NUL byte; without it the constructor would stop
// there and keep three bytes.
const std::string Mz = std::string("MZ\x90\x00", 4);

// The executable flag is set, so /opt/dir/dosbox can be passed over only for being a folder, not
// for lacking the permission.
const FileFacts Folder{FileKind::Directory, true, false, ""};

// The games folder /games and a few places on PATH.
FakeDisk StandardDisk()
{
    FakeDisk disk;
    // Some names differ only in case, on purpose. KEEN6 has one spelling, so any case finds it;
    // WOLF has two, of different kinds, so the exact one must win; KEEN4 has two, neither all in
    // capitals, so asking for KEEN4.EXE has no exact match to settle it.
    disk.Files = {
        {"/games/KEEN5.EXE", File(Mz, false)},
        {"/games/PRINCE.EXE", File("ZM\x01\x02", false)},
        {"/games/DR.COM", File("DOWN RIDER", false)},
        {"/games/doom.com", File("\xE9\x10\x00\x00", false)},
        {"/games/TOOL.COM", File(Elf, true)},
        {"/games/NATIVE", File(Elf, true)},
        {"/games/SCRIPT.EXE", File(Script, true)},
        {"/games/NOEXEC", File(Elf, false)},
        {"/games/SCRIPTNX", File(Script, false)},
        {"/games/DATA.EXE", File("hello", true)},
        {"/games/EMPTY.EXE", File("", true)},
        {"/games/SAVES", Folder},
        {"/games/keen6.exe", File(Mz, false)},
        {"/games/Keen4.Exe", File(Mz, false)},
        {"/games/keen4.EXE", File(Mz, false)},
        {"/games/WOLF.EXE", File(Mz, false)},
        {"/games/wolf.exe", File(Elf, true)},
        {"/games/PIPE", {FileKind::Special, false, false, ""}},
        {"/games/LOCKED.EXE", {FileKind::Inaccessible, false, false, ""}},
        {"/games/UNREAD.EXE", {FileKind::Regular, true, false, ""}},
        {"/games/KEEN 5.EXE", File(Mz, false)},
        {"/games/MY GAME", File(Elf, true)},
        {"/usr/bin/dosbox", File(Elf, true)},
        {"/opt/kaldro/KEXEC.COM", File("\xE9\x10\x00\x00", false)},
        {"/usr/local/bin/dosbox", File(Elf, true)},
        {"/opt/dir/dosbox", Folder},
        {"/opt/nx/dosbox", File(Elf, false)},
        // What PATH entries relative to the current directory would reach.
        {"bin/dosbox", File(Elf, true)},
        {"dosbox", File(Elf, true)},
        {"./dosbox", File(Elf, true)},
        {"/dosbox", File(Elf, true)},
    };
    return disk;
}

// The three entries before /usr/bin fail for different reasons: /opt/none has no dosbox, the one
// in /opt/dir is a folder and the one in /opt/nx is not executable. The search has to get past all
// of them.
const std::string StandardPath = "/opt/none:/opt/dir:/opt/nx:/usr/bin";
// Where the planner looks for KEXEC.COM: a missing place, then the one there.
const std::vector<std::string> StandardExec = {"/opt/none/KEXEC.COM", "/opt/kaldro/KEXEC.COM"};

// Kinds are compared as words so that a failed check prints "dos" or "native" rather than a
// number.
std::string KindName(ChildKind kind)
{
    switch (kind) {
    case ChildKind::Refused: return "refused";
    case ChildKind::Native: return "native";
    case ChildKind::Dos: return "dos";
    }
    return "?";
}

// Checks a plan: for a DOS program, Args holds only its name on drive C:,
// which KEXEC.COM starts.
void ExpectPlan(const ChildPlan& plan, ChildKind kind, uint16_t error, const std::string& path,
                const std::vector<std::string>& args)
{
    // These checks do not stop at the first failure, so one run shows everything that is wrong
    // with a plan.
    EXPECT_EQ(KindName(plan.Kind), KindName(kind));
    EXPECT_EQ(plan.Error, error);
    // A reason is required of accepted plans too, not just of refusals.
    EXPECT_FALSE(plan.Reason.empty());
    // The path and arguments of a refused plan are not compared, so the empty values that callers
    // pass for them check nothing.
    if (kind == ChildKind::Refused)
        return;
    EXPECT_EQ(plan.Path, path);
    if (kind == ChildKind::Dos) {
        // A DOS case must supply one name: at(0) throws on an empty list. Path is then the dosbox
        // found, not the game.
        EXPECT_EQ(plan.DosName, args.at(0));
        // This is the second entry of StandardExec, so a plan expected to be a DOS one must be
        // made with that list.
        EXPECT_EQ(plan.ExecProgram, "/opt/kaldro/KEXEC.COM");
    } else {
        EXPECT_EQ(plan.Argv, args);
    }
}

TEST(ChildPlan, FindsAndClassifiesPrograms)
{
    using K = ChildKind;
    // Path and Args tell the two kinds apart: a native program has its own path and its name on
    // disk as first argument, so "native" gives /games/NATIVE and "NATIVE", while a DOS program
    // has dosbox's path and only its own name. KEEN4.EXE is refused because two files match it and
    // neither does so exactly.
    struct Case {
        std::string Program;
        K Kind;
        uint16_t Error;
        std::string Path;
        std::vector<std::string> Args;
    } cases[] = {
        {"NATIVE", K::Native, 0, "/games/NATIVE", {"NATIVE"}},
        {"SCRIPT.EXE", K::Native, 0, "/games/SCRIPT.EXE", {"SCRIPT.EXE"}},
        {"KEEN5.EXE", K::Dos, 0, "/usr/bin/dosbox", {"KEEN5.EXE"}},
        {"PRINCE.EXE", K::Dos, 0, "/usr/bin/dosbox", {"PRINCE.EXE"}},
        // A .COM name is a DOS program whatever it starts with ...
        {"DR.COM", K::Dos, 0, "/usr/bin/dosbox", {"DR.COM"}},
        {"doom.com", K::Dos, 0, "/usr/bin/dosbox", {"doom.com"}},
        // ... unless it is a Linux program.
        {"TOOL.COM", K::Native, 0, "/games/TOOL.COM", {"TOOL.COM"}},
        {"MY GAME", K::Native, 0, "/games/MY GAME", {"MY GAME"}},
        // Names are matched without regard to case, exact first, and the name
        // on disk is the one used.
        {"KEEN6.EXE", K::Dos, 0, "/usr/bin/dosbox", {"keen6.exe"}},
        {"Keen6.Exe", K::Dos, 0, "/usr/bin/dosbox", {"keen6.exe"}},
        {"native", K::Native, 0, "/games/NATIVE", {"NATIVE"}},
        {"WOLF.EXE", K::Dos, 0, "/usr/bin/dosbox", {"WOLF.EXE"}},
        {"wolf.exe", K::Native, 0, "/games/wolf.exe", {"wolf.exe"}},
        {"KEEN4.EXE", K::Refused, DosFileNotFound, "", {}},
        {"MISSING.EXE", K::Refused, DosFileNotFound, "", {}},
        {"SAVES", K::Refused, DosFileNotFound, "", {}},
        {"saves", K::Refused, DosFileNotFound, "", {}},
        {"NOEXEC", K::Refused, DosAccessDenied, "", {}},
        {"SCRIPTNX", K::Refused, DosAccessDenied, "", {}},
        {"LOCKED.EXE", K::Refused, DosAccessDenied, "", {}},
        {"UNREAD.EXE", K::Refused, DosAccessDenied, "", {}},
        // Neither ELF nor "#!": DOS loads it by its signature, so an image
        // without "MZ" runs as a .COM whatever its name says.
        {"DATA.EXE", K::Dos, 0, "/usr/bin/dosbox", {"DATA.EXE"}},
        {"EMPTY.EXE", K::Dos, 0, "/usr/bin/dosbox", {"EMPTY.EXE"}},
        {"PIPE", K::Refused, DosInvalidFormat, "", {}},
        // A DOS name with a space would reach DOSBox as a name and a tail.
        {"KEEN 5.EXE", K::Refused, DosInvalidFormat, "", {}},
        // Only names in the games folder itself.
        {"", K::Refused, DosFileNotFound, "", {}},
        {".", K::Refused, DosFileNotFound, "", {}},
        {"..", K::Refused, DosFileNotFound, "", {}},
        {"./NATIVE", K::Refused, DosFileNotFound, "", {}},
        {"SAVES/../NATIVE", K::Refused, DosFileNotFound, "", {}},
        {"/games/NATIVE", K::Refused, DosFileNotFound, "", {}},
        {"/usr/bin/dosbox", K::Refused, DosFileNotFound, "", {}},
        {std::string("NATIVE\0", 7), K::Refused, DosFileNotFound, "", {}},
    };
    FakeDisk disk = StandardDisk();
    for (const Case& c : cases) {
        SCOPED_TRACE("program '" + c.Program + "'");
        // The tail is empty here, so a native plan's arguments are the name alone; splitting tails
        // has its own test below.
        ChildPlan plan = PlanChild("/games", c.Program, "", StandardPath, disk.View(), StandardExec);
        ExpectPlan(plan, c.Kind, c.Error, c.Path, c.Args);
    }
}

TEST(ChildPlan, NativeTailsSplitAtSpaces)
{
    // Args holds what the tail alone should give, without the program's name. Runs of spaces and
    // those at either end yield no empty arguments: "   a    b   " gives just "a" and "b".
    struct Case {
        std::string Tail;
        std::vector<std::string> Args;
    } cases[] = {
        {"", {}},
        {" ", {}},
        {" /TEDLEVEL 7", {"/TEDLEVEL", "7"}},
        {"ZULBRAN", {"ZULBRAN"}},
        {"Pelmor -k", {"Pelmor", "-k"}},
        {" -DEVPARM -WARP 3 9", {"-DEVPARM", "-WARP", "3", "9"}},
        {" 0", {"0"}},
        {"   a    b   ", {"a", "b"}},
        // Only spaces separate; nothing is quoted or expanded.
        {"a\tb", {"a\tb"}},
        {" \"a b\" $HOME %1 <x >y |z", {"\"a", "b\"", "$HOME", "%1", "<x", ">y", "|z"}},
        {" \x80\xFF", {"\x80\xFF"}},
    };
    FakeDisk disk = StandardDisk();
    for (const Case& c : cases) {
        SCOPED_TRACE("tail '" + c.Tail + "'");
        // The program's name comes first, as argv[0], and the pieces of the tail follow it.
        std::vector<std::string> argv = {"NATIVE"};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        ChildPlan plan = PlanChild("/games", "NATIVE", c.Tail, StandardPath, disk.View());
        ExpectPlan(plan, ChildKind::Native, 0, "/games/NATIVE", argv);
    }
    // No argument can carry a NUL byte.
    ChildPlan plan = PlanChild("/games", "NATIVE", std::string(" a\0b", 4), StandardPath, disk.View());
    // The length of 4 in the call above keeps the NUL and the "b" after it. Without it the tail
    // would be " a", a good one, and the plan would be native.
    ExpectPlan(plan, ChildKind::Refused, DosInvalidFormat, "", {});
}

TEST(ChildPlan, DosNamesRefuseWhatWouldChangeThem)
{
    // The NUL is built by count, since a plain literal would give an empty string and the name
    // tested would be just "G.EXE".
    const std::string bad[] = {"%", "<", ">", "|", "\"", std::string(1, '\0'), "\x01", "\t", "\r", "\n",
                               "\x1B", "\x1F", "\x7F", "\x80", "\xFF"};
    for (const std::string& c : bad) {
        // The cast makes byte FF print as 255; where char is signed it would otherwise print as
        // -1.
        SCOPED_TRACE("character " + std::to_string(static_cast<unsigned char>(c[0])));
        FakeDisk disk = StandardDisk();
        std::string name = "G" + c + ".EXE";
        // The file is put on the disk under the very name asked for, so a refusal comes from the
        // character and not from a missing file.
        disk.Files["/games/" + name] = File(Mz, false);
        ChildPlan inName = PlanChild("/games", name, "", StandardPath, disk.View(), StandardExec);
        // A NUL is turned down as a name that cannot be found, before the question of its format
        // arises, just as "NATIVE" with a NUL after it is in the first test.
        if (c[0] == '\0')
            ExpectPlan(inName, ChildKind::Refused, DosFileNotFound, "", {});
        else
            ExpectPlan(inName, ChildKind::Refused, DosInvalidFormat, "", {});
    }
    // A name that would become a drive or a path in DOSBox.
    for (const std::string name : {"C:GAME.EXE", "GAMES\\KEEN5.EXE"}) {
        SCOPED_TRACE(name);
        FakeDisk disk = StandardDisk();
        // Neither name has a forward slash, so each is a single, existing file in the games
        // folder. That is why the error is the one for a bad format and not the one for a missing
        // file.
        disk.Files["/games/" + name] = File(Mz, false);
        ExpectPlan(PlanChild("/games", name, "", StandardPath, disk.View(), StandardExec), ChildKind::Refused,
                   DosInvalidFormat, "", {});
    }
}

TEST(ChildPlan, DosboxIsTheFirstExecutableOnAbsolutePathEntries)
{
    // A slash at the end of an entry is not doubled: "/usr/local/bin/" still gives
    // /usr/local/bin/dosbox. In ":/usr/bin:" the empty entries at both ends are skipped and the
    // middle one is used.
    struct Case {
        std::string PathEnv, Dosbox;  // empty Dosbox: none found
    } cases[] = {
        {"/usr/bin", "/usr/bin/dosbox"},
        {StandardPath, "/usr/bin/dosbox"},
        {"/usr/local/bin:/usr/bin", "/usr/local/bin/dosbox"},
        {"/usr/local/bin/:/usr/bin", "/usr/local/bin/dosbox"},
        {":/usr/bin:", "/usr/bin/dosbox"},
        // Entries relative to the current directory (the games folder) are
        // passed over.
        {"bin::.:/usr/bin", "/usr/bin/dosbox"},
        {"bin::.", ""},
        {"", ""},
        {"/opt/none:/opt/dir:/opt/nx", ""},
    };
    // This disk also has dosbox under "bin/", "./", the bare name and "/", all executable. A
    // search that tried a relative entry, or joined an empty one to "/dosbox", would find one of
    // them and fail the test.
    FakeDisk disk = StandardDisk();
    for (const Case& c : cases) {
        SCOPED_TRACE("PATH '" + c.PathEnv + "'");
        ChildPlan plan = PlanChild("/games", "KEEN5.EXE", " 1", c.PathEnv, disk.View(), StandardExec);
        // With no dosbox to run it, a DOS program that does exist is refused as a bad format, not
        // as a missing file.
        if (c.Dosbox.empty())
            ExpectPlan(plan, ChildKind::Refused, DosInvalidFormat, "", {});
        else
            ExpectPlan(plan, ChildKind::Dos, 0, c.Dosbox, {"KEEN5.EXE"});
    }
    // A Linux program needs no DOSBox.
    ExpectPlan(PlanChild("/games", "NATIVE", "", "", disk.View()), ChildKind::Native, 0, "/games/NATIVE",
               {"NATIVE"});
}

TEST(ChildLog, FollowsXdgStateHomeThenHome)
{
    // A null pointer stands for an unset variable. An empty or relative value counts as unset too:
    // "relative/state" with home /home/u falls back to /home/u/.local/state. When neither variable
    // is usable the path is empty.
    struct Case {
        const char* Xdg;
        const char* Home;
        std::string Path;
    } cases[] = {
        {"/x/state", "/home/u", "/x/state/kaldro/dosbox.log"},
        {nullptr, "/home/u", "/home/u/.local/state/kaldro/dosbox.log"},
        {"", "/home/u", "/home/u/.local/state/kaldro/dosbox.log"},
        {"relative/state", "/home/u", "/home/u/.local/state/kaldro/dosbox.log"},
        {"/x/state", nullptr, "/x/state/kaldro/dosbox.log"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"", "relative", ""},
    };
    for (const Case& c : cases) {
        // Null is replaced before the strings are built, because constructing a std::string from a
        // null pointer is undefined.
        SCOPED_TRACE(std::string(c.Xdg ? c.Xdg : "(unset)") + " " + (c.Home ? c.Home : "(unset)"));
        EXPECT_EQ(DosboxLogPath(c.Xdg, c.Home), c.Path);
    }
}

TEST(ChildExec, ErrnoBecomesDosError)
{
    // Errors that are neither a missing file nor a denied permission share one DOS error here: a
    // bad image, an overlong argument list and a file busy being written all become
    // DosInvalidFormat.
    struct Case {
        int Errno;
        uint16_t Dos;
    } cases[] = {{ENOENT, DosFileNotFound}, {EACCES, DosAccessDenied}, {EPERM, DosAccessDenied},
                 {ENOEXEC, DosInvalidFormat}, {E2BIG, DosInvalidFormat}, {ETXTBSY, DosInvalidFormat}};
    for (const Case& c : cases)
        EXPECT_EQ(DosErrorForExecErrno(c.Errno), c.Dos) << c.Errno;
}

// The tail is passed on as given, with its leading space; splitting it is left to the code under
// test.
ExecRequest Request(const std::string& program, const std::string& tail)
{
    ExecRequest request;
    request.Program = program;
    request.TailText = tail;
    return request;
}

// Real runs in a temporary folder: Root holds a games folder, which is the
// current directory during the test, and room for stand-in tools beside it.
class ChildRun : public ::testing::Test {
protected:
    fs::path Root, Games, OldCwd;

    void SetUp() override
    {
        // mkdtemp writes the real name over the six X's in place, so it needs a string it can
        // change. Root is taken from that string afterwards.
        std::string pattern = (fs::temp_directory_path() / "kaldro-child-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern;
        Games = Root / "games";
        fs::create_directory(Games);
        OldCwd = fs::current_path();
        fs::current_path(Games);
    }
    void TearDown() override
    {
        // The folder must be left before it is deleted, or the process would be standing in a
        // directory that no longer exists.
        fs::current_path(OldCwd);
        fs::remove_all(Root);
    }

    static void Write(const fs::path& path, const std::string& content, fs::perms mode)
    {
        // The unnamed stream closes the file at the end of this statement. A script or program
        // still open for writing could not be executed afterwards: execv would fail with ETXTBSY.
        std::ofstream(path, std::ios::binary) << content;
        // This replaces the mode the file was created with, so the result does not depend on the
        // umask.
        fs::permissions(path, mode);
    }
    static constexpr fs::perms Runnable = fs::perms(0755);
    static constexpr fs::perms Plain = fs::perms(0644);

    // A stand-in dosbox in Root/bin that records its arguments one a line and
    // its working directory, and talks on both its outputs.
    fs::path MakeDosbox()
    {
        fs::path bin = Root / "bin";
        fs::create_directory(bin);
        // Quoting "$@" keeps an argument with spaces on one line. Each run overwrites both record
        // files, so they describe the latest run only.
        Write(bin / "dosbox",
              "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (Root / "dosbox-args").string() + "'\n"
              "pwd > '" + (Root / "dosbox-cwd").string() + "'\n"
              "echo 'dosbox on stdout'\n"
              "echo 'dosbox on stderr' >&2\n"
              "exit 0\n",
              Runnable);
        return bin;
    }
    // KEXEC.COM for RunGameProcess to hand over, and where it is.
    std::vector<std::string> MakeExecProgram()
    {
        Write(Root / "KEXEC.COM", "exec program's bytes", Plain);
        return {(Root / "KEXEC.COM").string()};
    }
    // The stand-in's arguments, the hand-over folder's name as FOLDER.
    std::string DosboxArgs()
    {
        std::istringstream lines(ReadAll(Root / "dosbox-args"));
        std::string args, line;
        // The mount line for drive Y names a folder that differs from run to run, so the whole
        // line is replaced by a fixed one. rfind with position 0 matches only at the start of the
        // line.
        while (std::getline(lines, line))
            args += (line.rfind("mount y \"", 0) == 0 ? "mount y \"FOLDER\"" : line) + "\n";
        return args;
    }
};

// Two tests with different games and tails compare against this same text, so neither the game's
// name nor its tail may appear among DOSBox's arguments.
const std::string ExecArgs = ExpectedDosboxArgs("FOLDER");

TEST_F(ChildRun, NativeProgramGetsSplitTailEnvironmentAndTerminal)
{
    // The name on disk differs in case from the one requested, so this also runs the case-blind
    // match on a real folder. The brackets in the output would show an empty argument or a stray
    // space.
    Write(Games / "Keen5.Exe",
          "#!/bin/sh\n"
          "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > ../args\n"
          "printf '%s' \"$KALDRO_CHILD_MARK\" > ../env\n"
          "echo 'stand-in on stdout'\n"
          "exit 3\n",
          Runnable);
    ScopedEnv mark("KALDRO_CHILD_MARK", "from the launcher");

    testing::internal::CaptureStdout();
    std::string problem;
    uint16_t result = RunGameProcess(Request("KEEN5.EXE", " /TEDLEVEL  7 "), problem);
    std::string out = testing::internal::GetCapturedStdout();

    // The script ends with status 3, yet the result is 0: it reports whether the program could be
    // started, not how it ended.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(Root / "args"), "[/TEDLEVEL]\n[7]\n");
    EXPECT_EQ(ReadAll(Root / "env"), "from the launcher");
    EXPECT_NE(out.find("stand-in on stdout"), std::string::npos);
}

TEST_F(ChildRun, DosProgramRunsUnderDosboxFromPathWithOutputInTheLog)
{
    // The 15 bytes include the NUL after "MZ\x90". The file is not executable, which is no
    // obstacle for a DOS program.
    Write(Games / "KEEN5.EXE", std::string("MZ\x90\x00 not really", 15), Plain);
    fs::path bin = MakeDosbox();
    ScopedEnv path("PATH", bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
    // The log goes under the temporary folder, so the test leaves the user's own log alone.
    ScopedEnv state("XDG_STATE_HOME", (Root / "state").string());
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string problem;
    uint16_t result = RunGameProcess(Request("KEEN5.EXE", " /TEDLEVEL 7"), problem, MakeExecProgram());
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, 0) << problem;
    EXPECT_EQ(DosboxArgs(), ExecArgs);
    // The temporary folder may be reached through a symbolic link, so the expected path is
    // resolved first.
    EXPECT_EQ(ReadAll(Root / "dosbox-cwd"), fs::canonical(Games).string() + "\n");
    std::string log = ReadAll(Root / "state" / "kaldro" / "dosbox.log");
    EXPECT_NE(log.find("dosbox on stdout"), std::string::npos) << log;
    EXPECT_NE(log.find("dosbox on stderr"), std::string::npos) << log;
    EXPECT_EQ(out.find("dosbox"), std::string::npos) << out;
    EXPECT_EQ(err.find("dosbox"), std::string::npos) << err;

    // Each game starts the log afresh.
    ASSERT_EQ(RunGameProcess(Request("KEEN5.EXE", ""), problem, MakeExecProgram()), 0);
    // The whole text is compared this time: a log that was appended to would hold both lines
    // twice.
    EXPECT_EQ(ReadAll(Root / "state" / "kaldro" / "dosbox.log"), "dosbox on stdout\ndosbox on stderr\n");
}

TEST_F(ChildRun, DosboxOutputIsDiscardedWhenTheLogCannotBeMade)
{
    Write(Games / "DR.COM", "DR", Plain);
    // A plain file stands where a parent folder is needed, so creating the log's folder fails even
    // for root, whom permission bits would not stop.
    Write(Root / "not-a-folder", "", Plain);
    fs::path bin = MakeDosbox();
    ScopedEnv path("PATH", bin.string());
    ScopedEnv state("XDG_STATE_HOME", (Root / "not-a-folder" / "state").string());
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string problem;
    uint16_t result = RunGameProcess(Request("DR.COM", ""), problem, MakeExecProgram());
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();

    // Having no log is not a reason to refuse the game: it still runs, and its output must not
    // spill onto the terminal instead.
    EXPECT_EQ(result, 0) << problem;
    EXPECT_EQ(DosboxArgs(), ExecArgs);
    EXPECT_EQ(out.find("dosbox"), std::string::npos) << out;
    EXPECT_EQ(err.find("dosbox"), std::string::npos) << err;
}

TEST_F(ChildRun, RefusedAndFailedStartsGiveDosErrors)
{
    Write(Root / "not-runnable", "#!/bin/sh\n", Plain);
    // The last three cases pass planning and fail only when started, so they check that the
    // child's errno gets back to the launcher: a missing interpreter gives ENOENT and so
    // DosFileNotFound.
    struct Case {
        const char* What;
        std::string Content;  // empty: no file; "/": a folder
        fs::perms Mode;
        bool PlannedNative;   // so the error comes from execv itself
        uint16_t Error;
    } cases[] = {
        {"missing", "", Runnable, false, DosFileNotFound},
        {"folder", "/", Runnable, false, DosFileNotFound},
        {"script without execute permission", "#!/bin/sh\nexit 0\n", Plain, false, DosAccessDenied},
        {"DOS program (by its content) without dosbox", "just text\n", Runnable, false, DosInvalidFormat},
        {"DOS program without dosbox", "MZ....", Plain, false, DosInvalidFormat},
        {"missing interpreter", "#!/nonexistent/interpreter\n", Runnable, true, DosFileNotFound},
        {"interpreter not executable", "#!" + (Root / "not-runnable").string() + "\n", Runnable, true,
         DosAccessDenied},
        {"broken ELF", "\x7F" "ELF garbage that is no program", Runnable, true, DosInvalidFormat},
    };
    // No such folder is ever created, so dosbox cannot be found even on a machine that has it.
    ScopedEnv path("PATH", (Root / "empty").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::path game = Games / "GAME.EXE";
        // Every case reuses one name, so what the last one left, file or folder, has to go first.
        // remove_all does not mind if there is nothing.
        fs::remove_all(game);
        if (c.Content == "/")
            fs::create_directory(game);
        else if (!c.Content.empty())
            Write(game, c.Content, c.Mode);
        // The plan is checked on the real disk before the run, which shows at which of the two
        // stages the error arises.
        EXPECT_EQ(PlanChild(".", "GAME.EXE", "", (Root / "empty").string()).Kind == ChildKind::Native,
                  c.PlannedNative);
        std::string problem;
        EXPECT_EQ(RunGameProcess(Request("GAME.EXE", " 1"), problem), c.Error);
    }
}

TEST(ChildDemo, StandInsStartDirectlyAndDownRiderHasOnlyItsCom)
{
    fs::path demo = fs::path(KALDRO_SOURCE_DIR) / "demo";
    for (const std::string& game : AllGameFiles()) {
        if (game == "DR.COM" || game == "DR.EXE")
            continue;  // below
        SCOPED_TRACE(game);
        ChildPlan plan = PlanChild(demo.string(), game, " 1", "");
        EXPECT_EQ(KindName(plan.Kind), "native") << plan.Reason;
        EXPECT_EQ(plan.Path, (demo / game).string());
    }
    EXPECT_TRUE(fs::is_regular_file(demo / "DR.COM"));
    // Asking for DR.EXE must not fall back to DR.COM, though that file is there.
    EXPECT_EQ(PlanChild(demo.string(), "DR.EXE", "", "").Error, DosFileNotFound);
}

// A game exec'd directly (a Linux program, no shell in between that might
// set its own mask) starts with none of the stop signals blocked, which the
// launcher keeps blocked for itself.
TEST_F(ChildRun, AGameStartsWithTheStopSignalsUnblocked)
{
    fs::copy_file("/bin/cat", Games / "GAME");
    fs::permissions(Games / "GAME", Runnable);
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, &before);
    testing::internal::CaptureStdout();
    std::string problem;
    uint16_t result = RunGameProcess(Request("GAME", " /proc/self/status"), problem);
    std::string status = testing::internal::GetCapturedStdout();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    ASSERT_EQ(result, 0) << problem;
    size_t at = status.find("SigBlk:");
    ASSERT_NE(at, std::string::npos) << status;
    unsigned long long blocked = std::stoull(status.substr(at + 7), nullptr, 16);
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU})
        EXPECT_EQ(blocked >> (signal - 1) & 1, 0u) << strsignal(signal) << " is blocked in the game";
}

// These are globals because a signal handler has to be a plain function: the lambdas below cannot
// capture anything.
int Interrupts = 0, Quits = 0;

TEST_F(ChildRun, LauncherIgnoresInterruptsWhileTheChildHasDefaultOnes)
{
    struct sigaction count = {}, oldInt, oldQuit;
    sigemptyset(&count.sa_mask);
    count.sa_handler = [](int) { ++Interrupts; };
    sigaction(SIGINT, &count, &oldInt);
    count.sa_handler = [](int) { ++Quits; };
    sigaction(SIGQUIT, &count, &oldQuit);
    Interrupts = Quits = 0;

    // The child signals the launcher, then itself: an ignored SIGINT or
    // SIGQUIT would let it write past each kill.
    Write(Games / "SIGNALS",
          "#!/bin/sh\n"
          "ulimit -c 0\n"
          "exec 2>/dev/null\n"
          "kill -INT $PPID\n"
          "kill -QUIT $PPID\n"
          "sh -c 'kill -QUIT $$; echo quit ignored' > ../quit\n"
          "echo before > ../int\n"
          "kill -INT $$\n"
          "echo after >> ../int\n",
          Runnable);
    std::string problem;
    // The script dies of its own SIGINT, and that still counts as a successful start.
    EXPECT_EQ(RunGameProcess(Request("SIGNALS", ""), problem), 0);
    EXPECT_EQ(Interrupts, 0);
    EXPECT_EQ(Quits, 0);
    EXPECT_EQ(ReadAll(Root / "quit"), "");
    EXPECT_EQ(ReadAll(Root / "int"), "before\n");

    // The launcher's own handlers are back.
    raise(SIGINT);
    // raise returns only after the handler has run, so the counters can be checked at once.
    raise(SIGQUIT);
    EXPECT_EQ(Interrupts, 1);
    EXPECT_EQ(Quits, 1);
    // The handlers found at the start are put back so that later tests are not affected.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
}

}  // namespace
