// DOS games in DOSBox, host side: where the hand-over folder may be made and
// how long its path may be, and what of DOSBox's log is read: only this
// run's, and only as much as the search for its failure needs.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include "dosbox_run_fixture.h"
#include "platform/host/games/dosbox.h"
#include "platform/host/games/hand_over.h"

namespace {

// The user a test can run as to be refused what root may do anyway; empty
// when the tests do not run as root (the user running them is refused it).
struct OtherUser {
    uid_t Uid = 0;
    gid_t Gid = 0;
    bool Needed = false;  // the tests run as root
    bool Found = false;
};

OtherUser Nobody()
{
    OtherUser user;
    user.Needed = geteuid() == 0;
    if (const passwd* entry = getpwnam("nobody")) {
        user.Uid = entry->pw_uid;
        user.Gid = entry->pw_gid;
        user.Found = true;
    }
    return user;
}

// What RunGameProcess gave: the DOS error and the problem line.
struct Outcome {
    uint16_t Error = 0xFFFF;
    std::string Problem;
};

// The game run through the exec program at `kexec`.
Outcome RunGame(const std::string& program, const std::string& kexec)
{
    ExecRequest request;
    request.Program = program;
    request.TailText = " 1";
    Outcome outcome;
    outcome.Error = RunGameProcess(request, outcome.Problem, {kexec});
    return outcome;
}

// RunGame as `user` (in a child process) where the tests run as root, else
// as the user running them.
Outcome RunGameAs(const OtherUser& user, const std::string& program, const std::string& kexec)
{
    if (!user.Needed)
        return RunGame(program, kexec);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(user.Gid) != 0 || setuid(user.Uid) != 0)
            _exit(99);
        Outcome outcome = RunGame(program, kexec);
        std::string bytes = std::to_string(outcome.Error) + "\n" + outcome.Problem;
        ssize_t ignored = write(pipeFds[1], bytes.data(), bytes.size());
        (void)ignored;
        _exit(0);
    }
    close(pipeFds[1]);
    std::string bytes;
    char chunk[512];
    for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome;
    size_t line = bytes.find('\n');
    if (line == std::string::npos)
        return outcome;
    outcome.Error = static_cast<uint16_t>(std::stoi(bytes.substr(0, line)));
    outcome.Problem = bytes.substr(line + 1);
    return outcome;
}

class DosboxPlaces : public DosboxRun {
protected:
    // The games folder's DOS program, and a stand-in that plays KEXEC.COM
    // (with a result of a game that ran and returned 0) after `body`.
    void MakeGame(const std::string& body = "")
    {
        Write(Games / "GAME.EXE", Mz, fs::perms(0644));
        Write(Root / "KEXEC.COM", "exec program's bytes", fs::perms(0644));
        MakeDosbox("y=$(echo \"$6\" | sed 's/^mount y \"\\(.*\\)\"$/\\1/')\n"
                   "echo \"$y\" > '" + (Root / "mounted").string() + "'\n" + body +
                   "printf 'exec=0000\\r\\nreturn=0000\\r\\n' > \"$y/KEXEC.RES\"\n");
    }
    Outcome RunThroughKexec(int* exitCode = nullptr)
    {
        ChildPlan plan = PlanChild(".", "GAME.EXE", " 1", (Root / "bin").string(), {(Root / "KEXEC.COM").string()});
        Outcome outcome;
        outcome.Error = RunDosGame(plan, outcome.Problem, exitCode);
        return outcome;
    }
    std::string Mounted()
    {
        std::string mounted = ReadAll(Root / "mounted");
        if (!mounted.empty())
            mounted.pop_back();
        return mounted;
    }
};

// What a refusal of a place within another user's reach adds.
const std::string OthersCouldSwapIt = ", so another user could put a program of theirs in its place";

// Another user who may write to a folder on the way to the hand-over folder,
// or who owns a link on the way, could swap the folder, and their KEXEC.COM
// would run with the games folder as C:. Such a TMPDIR is refused with a
// line that says so; a TMPDIR that is missing or no folder is refused
// plainly; the user's runtime folder is taken where it is a safe one.
TEST_F(DosboxPlaces, TheHandOverFolderIsWhereNoOneElseCanReachIt)
{
    MakeGame();
    OtherUser nobody = Nobody();
    enum Made { Folder, Missing, File, OwnLink, ForeignLink, ForeignFolder };
    struct Case {
        const char* What;
        std::string Tmp;       // under Root
        Made How;
        fs::perms Mode;
        std::string Runtime;   // XDG_RUNTIME_DIR under Root, or empty for none
        std::string Problem;   // after "no folder for DOSBox is made in <TMPDIR>: "
        std::string MadeIn;    // where the folder is made, when it is
    } cases[] = {
        {"TMPDIR of the user's own", "own", Folder, fs::perms(0755), "", "", "own"},
        {"TMPDIR writable by all, sticky", "sticky", Folder, fs::perms(01777), "", "", "sticky"},
        {"TMPDIR writable by all, not sticky", "open", Folder, fs::perms(0777), "",
         "<TMPDIR> can be written by other users and lacks the sticky bit" + OthersCouldSwapIt, ""},
        {"TMPDIR writable by its group", "group", Folder, fs::perms(0775), "",
         "<TMPDIR> can be written by other users and lacks the sticky bit" + OthersCouldSwapIt, ""},
        {"TMPDIR in a folder writable by all", "open/own", Folder, fs::perms(0700), "",
         "<ROOT>/open can be written by other users and lacks the sticky bit" + OthersCouldSwapIt, ""},
        {"TMPDIR of another user's", "foreign", ForeignFolder, fs::perms(0755), "",
         "<TMPDIR> belongs to another user" + OthersCouldSwapIt, ""},
        {"TMPDIR through a link of the user's", "link", OwnLink, fs::perms(0755), "", "", "run"},
        {"TMPDIR through a link of another user's", "link", ForeignLink, fs::perms(0755), "",
         "<TMPDIR> belongs to another user" + OthersCouldSwapIt, ""},
        {"TMPDIR that does not exist", "none", Missing, fs::perms(0755), "", "<TMPDIR> does not exist", ""},
        {"TMPDIR that is a file", "file", File, fs::perms(0644), "", "<TMPDIR> is not a folder", ""},
        {"a safe runtime folder goes first", "open", Folder, fs::perms(0777), "run", "", "run"},
        {"an unsafe runtime folder is passed over", "own", Folder, fs::perms(0755), "open", "", "own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        bool foreign = c.How == ForeignLink || c.How == ForeignFolder;
        if (foreign && !(geteuid() == 0 && nobody.Found)) {
            std::cout << "skipping \"" << c.What << "\": it needs root and a user nobody\n";
            continue;
        }
        fs::path tmp = Root / c.Tmp;
        fs::create_directories(Root / "run");
        fs::create_directories(Root / "open");
        fs::permissions(Root / "run", fs::perms(0700));
        fs::permissions(Root / "open", fs::perms(0777));
        fs::remove_all(tmp);
        if (c.How == Folder || c.How == ForeignFolder)
            fs::create_directories(tmp);
        else if (c.How == File)
            Write(tmp, "", c.Mode);
        else if (c.How == OwnLink || c.How == ForeignLink)
            fs::create_directory_symlink(Root / "run", tmp);
        if (c.How == Folder || c.How == ForeignFolder)
            fs::permissions(tmp, c.Mode);
        if (foreign) {
            ASSERT_EQ(lchown(tmp.c_str(), nobody.Uid, nobody.Gid), 0);
        }
        SetEnv("TMPDIR", tmp.string());
        SetEnv("XDG_RUNTIME_DIR", c.Runtime.empty() ? std::nullopt : std::optional((Root / c.Runtime).string()));
        fs::remove(Root / "mounted");

        Outcome outcome = RunThroughKexec();
        if (c.MadeIn.empty()) {
            std::string expected = "no folder for DOSBox is made in " + tmp.string() + ": " + c.Problem +
                                   "; set TMPDIR to a folder of your own";
            for (auto [mark, value] : {std::pair{"<TMPDIR>", tmp.string()}, {"<ROOT>", Root.string()}})
                if (size_t at = expected.find(mark); at != std::string::npos)
                    expected.replace(at, std::string(mark).size(), value);
            EXPECT_EQ(outcome.Problem, expected);
            EXPECT_NE(outcome.Error, 0);
            EXPECT_FALSE(fs::exists(Root / "mounted")) << "DOSBox was started";
        } else {
            EXPECT_EQ(outcome.Problem, "");
            EXPECT_EQ(outcome.Error, 0);
            EXPECT_EQ(Mounted().rfind((Root / c.MadeIn / "kaldro-dos-").string(), 0), 0u) << Mounted();
        }
        for (const std::string& place : {(Root / "own").string(), (Root / "run").string()})
            if (fs::is_directory(place)) {
                for (const auto& entry : fs::directory_iterator(place))
                    EXPECT_NE(entry.path().filename().string().rfind("kaldro-dos-", 0), 0u) << "left behind: " << entry;
            }
        if (foreign) {
            ASSERT_EQ(lchown(tmp.c_str(), 0, 0), 0);
        }
        if (c.How == Folder || c.How == ForeignFolder)
            fs::permissions(tmp, fs::perms(0755));
    }
}

// TMPDIR through a link that is flipped, again and again, between a safe
// folder and one anyone may write to, while games start: each start makes
// the folder in the safe one or is refused for the other, and nothing is
// ever made in the other one.
TEST_F(DosboxPlaces, AFlippedLinkNeverMovesTheFolderOutOfTheCheckedPlace)
{
    MakeGame();
    fs::path safe = Root / "safe", open = Root / "open", link = Root / "link";
    fs::create_directory(safe);
    fs::create_directory(open);
    fs::permissions(safe, fs::perms(0700));
    fs::permissions(open, fs::perms(0777));
    fs::create_directory_symlink(safe, link);
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, open.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    pid_t flipper = fork();
    ASSERT_GE(flipper, 0);
    if (flipper == 0) {
        std::string next = (Root / "link.next").string();
        for (bool toOpen = true;; toOpen = !toOpen) {
            if (symlink((toOpen ? open : safe).c_str(), next.c_str()) == 0)
                rename(next.c_str(), link.c_str());
        }
    }
    SetEnv("TMPDIR", link.string());
    int made = 0, refused = 0;
    // 300 starts at least, and until each way has been seen 20 times.
    for (int start = 0; start < 2000 && (start < 300 || made < 20 || refused < 20); ++start) {
        fs::remove(Root / "mounted");
        Outcome outcome = RunThroughKexec();
        if (outcome.Error == 0) {
            ++made;
            EXPECT_EQ(Mounted().rfind((safe / "kaldro-dos-").string(), 0), 0u) << Mounted();
        } else {
            ++refused;
            EXPECT_EQ(outcome.Problem, "no folder for DOSBox is made in " + link.string() + ": " + open.string() +
                                           " can be written by other users and lacks the sticky bit" +
                                           OthersCouldSwapIt + "; set TMPDIR to a folder of your own");
        }
    }
    kill(flipper, SIGKILL);
    waitpid(flipper, nullptr, 0);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "something was made in the folder anyone may write to";
    close(watch);
    EXPECT_GE(made, 20);
    EXPECT_GE(refused, 20);
    std::cout << made << " starts made the folder in the safe place, " << refused << " were refused\n";
}

// A folder under `under` whose path is `length` characters long.
std::string FolderOfLength(const fs::path& under, size_t length)
{
    std::string folder = under.string();
    while (folder.size() + 11 < length)
        folder.append(1, '/').append(10, 'd');
    size_t last = length - folder.size() - 1;
    folder.append(1, '/').append(last, 'e');
    fs::create_directories(folder);
    return folder;
}

// DOSBox aborts when the folder mounted as Y: has a path longer than it
// takes: a TMPDIR that makes one is refused with a line that says so, and
// one a character shorter works. A runtime folder that makes one is passed
// over for TMPDIR.
TEST_F(DosboxPlaces, TheHandOverPathIsNoLongerThanDosboxTakes)
{
    MakeGame();
    // "<TMPDIR>/kaldro-dos-XXXXXX" is 18 characters longer than TMPDIR.
    for (size_t length : {DosboxMountPathLongest - 18, DosboxMountPathLongest - 17}) {
        SCOPED_TRACE(std::to_string(length) + " characters of XDG_RUNTIME_DIR");
        std::string runtime = FolderOfLength(Root / "run", length);
        fs::permissions(runtime, fs::perms(0700));
        SetEnv("XDG_RUNTIME_DIR", runtime);
        fs::remove(Root / "mounted");
        Outcome outcome = RunThroughKexec();
        EXPECT_EQ(outcome.Problem, "");
        fs::path madeIn = length + 18 <= DosboxMountPathLongest ? fs::path(runtime) : Root / "tmp";
        EXPECT_EQ(Mounted().rfind((madeIn / "kaldro-dos-").string(), 0), 0u) << Mounted();
    }
    SetEnv("XDG_RUNTIME_DIR", std::nullopt);
    for (size_t length : {DosboxMountPathLongest - 18, DosboxMountPathLongest - 17}) {
        SCOPED_TRACE(std::to_string(length) + " characters of TMPDIR");
        std::string tmp = FolderOfLength(Root / "tmp", length);
        ASSERT_EQ(tmp.size(), length);
        SetEnv("TMPDIR", tmp);
        fs::remove(Root / "mounted");
        Outcome outcome = RunThroughKexec();
        if (length + 18 <= DosboxMountPathLongest) {
            EXPECT_EQ(outcome.Problem, "");
            EXPECT_EQ(Mounted().size(), DosboxMountPathLongest);
        } else {
            EXPECT_EQ(outcome.Problem, "the folder for DOSBox in " + tmp + " would have a path of " +
                                           std::to_string(length + 18) + " characters, and DOSBox takes at most " +
                                           std::to_string(DosboxMountPathLongest) + "; set TMPDIR to a shorter path");
            EXPECT_FALSE(fs::exists(Root / "mounted")) << "DOSBox was started";
        }
    }
}

// A hand-over folder that cannot be written whole (here a file size limit
// in place of a full file system) is reported before DOSBox starts.
TEST_F(DosboxPlaces, AHandOverThatCannotBeWrittenIsReported)
{
    MakeGame();
    Write(Root / "KEXEC.COM", std::string(3000, 'k'), fs::perms(0644));
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        Outcome outcome = RunThroughKexec();
        bool reported = outcome.Error != 0 &&
                        outcome.Problem.rfind("the DOS game's start could not be prepared in ", 0) == 0 &&
                        outcome.Problem.find("File too large") != std::string::npos;
        _exit(reported && !fs::exists(Root / "mounted") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not reported, or DOSBox started";
    for (const auto& entry : fs::directory_iterator(Root / "tmp"))
        ADD_FAILURE() << "left behind: " << entry;
}

// Only this run's log is read: where it cannot be written (a log without
// write permission, a state folder that is read-only), the last run's
// "Exit to error" in it is not this run's failure, the last log is left as
// it is, and a failure of this run says that its output could not be kept.
TEST_F(DosboxPlaces, OnlyThisRunsLogIsRead)
{
    OtherUser user = Nobody();
    if (user.Needed && !user.Found)
        GTEST_SKIP() << "the tests run as root, and there is no user nobody to run as";
    fs::path folder = Root / "state" / "kaldro", log = folder / "dosbox.log";
    Write(Games / "GAME.EXE", Mz, fs::perms(0644));
    Write(Root / "KEXEC.COM", "exec program's bytes", fs::perms(0644));
    // The test's folders open to the user it runs as.
    for (const fs::path& open : {Root, Games, Root / "bin"})
        fs::permissions(open, fs::perms(0755));
    fs::create_directories(folder);
    struct Case {
        const char* What;
        fs::perms LogMode, FolderMode;
        std::string Dosbox;
        uint16_t Error;
        std::string Problem;
    } cases[] = {
        {"a log without write permission", fs::perms(0444), fs::perms(0755), "exit 0\n", 0, ""},
        {"a read-only state folder", fs::perms(0444), fs::perms(0555), "exit 0\n", 0, ""},
        {"this run fails", fs::perms(0444), fs::perms(0755), "echo 'Exit to error: now'\nexit 3\n", DosInvalidFormat,
         "DOSBox could not run GAME.EXE: now; its output was discarded, since the log " + log.string() +
             " cannot be written"},
        {"this run fails, in a read-only state folder", fs::perms(0444), fs::perms(0555),
         "echo 'Exit to error: now'\nexit 3\n", DosInvalidFormat,
         "DOSBox ended with exit code 3 running GAME.EXE; its output was discarded, since the log " +
             log.string() + " cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::permissions(folder, fs::perms(0755));
        Write(log, "DOSBox version 0.74-3\nExit to error: the last run's failure\n", fs::perms(0644));
        MakeDosbox(c.Dosbox);
        for (const fs::path& path : {Root / "state", folder, log}) {
            if (user.Needed) {
                ASSERT_EQ(chown(path.c_str(), user.Uid, user.Gid), 0);
            }
        }
        fs::permissions(log, c.LogMode);
        fs::permissions(folder, c.FolderMode);
        fs::permissions(Root / "tmp", fs::perms(0777));
        SetEnv("TMPDIR", std::nullopt);
        Outcome outcome = RunGameAs(user, "GAME.EXE", (Root / "KEXEC.COM").string());
        EXPECT_EQ(outcome.Error, c.Error);
        EXPECT_EQ(outcome.Problem, c.Problem);
        EXPECT_EQ(ReadAll(log), "DOSBox version 0.74-3\nExit to error: the last run's failure\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1) << "more than the log in its folder";
        if (user.Needed) {
            for (const fs::path& path : {Root / "state", folder, log})
                ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
        }
        fs::permissions(folder, fs::perms(0755));
        fs::permissions(log, fs::perms(0644));
    }
}

// A log of 512 MiB (a game's text through SDL's text driver) is searched
// at its ends: the failure at its end is found, and the memory the search
// takes stays small.
TEST_F(DosboxPlaces, ALongLogIsSearchedAtItsEnds)
{
    fs::path log = Root / "state" / "kaldro" / "dosbox.log";
    Write(Games / "GAME.EXE", Mz, fs::perms(0644));
    Write(Root / "KEXEC.COM", "exec program's bytes", fs::perms(0644));
    MakeDosbox("truncate -s 512M /proc/self/fd/1\n"
               "echo 'Exit to error: at the very end' >> /proc/self/fd/1\n");
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    Outcome outcome = RunGame("GAME.EXE", (Root / "KEXEC.COM").string());
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(outcome.Error, DosInvalidFormat);
    EXPECT_EQ(outcome.Problem, "DOSBox could not run GAME.EXE: at the very end; its log is " + log.string());
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB more resident after reading the log";
}

// Two games of one user started at once, each with its own DOSBox: the one
// that fails is told its own failure, the clean one started first is not
// blamed for it, and the log left is the output of the run that ended last.
TEST_F(DosboxPlaces, TwoRunsAtOnceEachReadTheirOwnLog)
{
    Write(Games / "CLEAN.EXE", Mz, fs::perms(0644));
    Write(Games / "FAILS.EXE", Mz, fs::perms(0644));
    Write(Root / "KEXEC.COM", "exec program's bytes", fs::perms(0644));
    // The stand-in finds the game's name in KEXEC.REQ on drive Y:.
    MakeDosbox("y=$(echo \"$6\" | sed 's/^mount y \"\\(.*\\)\"$/\\1/')\n"
               "if grep -q FAILS \"$y/KEXEC.REQ\"; then\n"
               "    sleep 0.2; echo 'Exit to error: the failing run'\n"
               "else\n"
               "    echo 'the clean run'; sleep 0.6; echo 'the clean run ends'\n"
               "fi\n");
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    pid_t clean = fork();
    ASSERT_GE(clean, 0);
    if (clean == 0) {
        Outcome outcome = RunGame("CLEAN.EXE", (Root / "KEXEC.COM").string());
        std::string bytes = std::to_string(outcome.Error) + "|" + outcome.Problem;
        ssize_t ignored = write(results[1], bytes.data(), bytes.size());
        (void)ignored;
        _exit(0);
    }
    close(results[1]);
    usleep(100 * 1000);
    Outcome failing = RunGame("FAILS.EXE", (Root / "KEXEC.COM").string());
    std::string cleanOutcome;
    char chunk[512];
    for (ssize_t got; (got = read(results[0], chunk, sizeof chunk)) > 0;)
        cleanOutcome.append(chunk, static_cast<size_t>(got));
    close(results[0]);
    waitpid(clean, nullptr, 0);
    fs::path log = Root / "state" / "kaldro" / "dosbox.log";
    EXPECT_EQ(cleanOutcome, "0|") << "the clean run";
    EXPECT_EQ(failing.Problem, "DOSBox could not run FAILS.EXE: the failing run; its log is " + log.string());
    EXPECT_EQ(ReadAll(log), "the clean run\nthe clean run ends\n");
}

}  // namespace
