#include "dosbox_run.h"
#include "test_env.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

Emulator DosEmulator = Emulator::DosBox;
std::string NodePackageFolder;

namespace {

// A run takes about a second with cycles=max; a bad instruction hangs DOSBox
// instead of ending it, so every run has a time-out, wide enough for a run
// that shares a loaded machine with other test runs. A DOSBox-X session
// takes about three seconds; the Node runner ends it after the same time-out,
// and timeout(1) ends a runner that stopped answering.
const int TimeoutSeconds = 90;

// Emulators at once: half the cores, and at most four, since each takes a
// core of its own with cycles=max and other tests (and other runs of the
// suite) share the machine. KALDRO_DOS_JOBS sets the number.
unsigned DosBoxesAtOnce()
{
    if (const char* jobs = std::getenv("KALDRO_DOS_JOBS"))
        if (int n = std::atoi(jobs); n > 0)
            return static_cast<unsigned>(n);
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

// The Node runner's exit status when the WebAssembly build crashed. It does
// so in 5 to 25 sessions of a hundred here, more on a busy machine
// ("RuntimeError: unreachable"), always in the shell's first write to the
// console, before the autoexec runs; so a crashed session runs again, a few
// times, and a run that crashes every time fails.
const int CrashedStatus = 3;
const int CrashRuns = 8;

SavedScreen ReadScreen(const fs::path& path)
{
    SavedScreen screen;
    std::string bytes = ReadAll(path);
    if (bytes.size() != ScreenBytes + sizeof(ScreenTrailer))
        return screen;
    screen.Cells.assign(bytes.begin(), bytes.begin() + ScreenBytes);
    std::copy(bytes.begin() + ScreenBytes, bytes.end(), reinterpret_cast<char*>(&screen.State));
    return screen;
}

MachinePicture ReadPicture(const fs::path& path)
{
    MachinePicture picture;
    std::string bytes = fs::exists(path) ? ReadAll(path) : std::string();
    if (bytes.size() != 1024 + 256 + ScreenBytes)
        return picture;
    picture.Vectors.assign(bytes.begin(), bytes.begin() + 1024);
    picture.Bios.assign(bytes.begin() + 1024, bytes.begin() + 1280);
    picture.Cells.assign(bytes.begin() + 1280, bytes.end());
    return picture;
}

std::string ScriptText(const DosRunPlan& plan)
{
    std::string text = plan.Program + "\r\n";
    if (plan.StartMode >= 0) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "M %02X\r\n", plan.StartMode);
        text += mode;
    }
    if (plan.StartRowIn50Rows != 0) {
        char row[16];
        std::snprintf(row, sizeof row, "R %02X\r\n", plan.StartRowIn50Rows - 1);
        text += row;
    }
    if (plan.StartWithEspSet)
        text += "H\r\n";
    if (plan.Profile)
        text += "P\r\n";
    for (uint16_t item : plan.Script) {
        char word[8];
        if (item == ScreenMark)
            text += "S\r\n";
        else if (item == FontMark)
            text += "F\r\n";
        else {
            std::snprintf(word, sizeof word, "%04X\r\n", item);
            text += word;
        }
    }
    return text;
}

// DOSBox mounts the run's folder; DOSBox-X's drive is in memory, made from
// the folder's files, and its root is the current folder. DOSBox-X's banner
// would take a second of each session to draw. A direct run's exit code goes
// to EXIT.TXT through the shell's error level, which writes nothing on the
// screen, before the second picture is taken.
std::string Config(const DosRunPlan& plan, const fs::path& folder)
{
    bool x = DosEmulator == Emulator::DosBoxX;
    // Appended, not "\"" + folder.string(), on which GCC 12 at -O3 warns of an overlap there is not.
    std::string drive = ".";
    if (!x)
        drive.assign(1, '"').append(folder.string()).append(1, '"');
    std::string run = "KTEST\n";
    if (plan.Direct)
        run = "SHOT86 BEFORE.BIN\n" + plan.Program + "\n"
              "if errorlevel 2 goto high\n"
              "if errorlevel 1 goto one\n"
              "echo 0 >EXIT.TXT\n"
              "goto done\n"
              ":one\n"
              "echo 1 >EXIT.TXT\n"
              "goto done\n"
              ":high\n"
              "echo 2 or more >EXIT.TXT\n"
              ":done\n"
              "SHOT86 AFTER.BIN\n";
    // A long environment: PADENV.BAT sets it and runs the rest; in DOSBox-X
    // in a shell with room for it (its own has some 700 bytes), DOSBox's own
    // has room.
    if (plan.ExtraEnvironment > 0)
        run = x ? "command /e:2048 /c PADENV.BAT\n" : "call PADENV.BAT\n";
    return "[dosbox]\nmachine=" + plan.Machine + "\nmemsize=16\n" + (x ? "startbanner=false\n" : "") +
           "[cpu]\ncycles=" + (plan.Cycles != 0 ? std::to_string(plan.Cycles) : std::string("max")) + "\n" +
           (plan.CpuType.empty() ? "" : "cputype=" + plan.CpuType + "\n") +
           "[mixer]\nnosound=true\n"
           "[speaker]\npcspeaker=false\n"
           "[autoexec]\n"
           "@echo off\n"
           "mount c " + drive + "\n"
           "c:\n" +
           (plan.DosVersion.empty() ? "" : "ver set " + plan.DosVersion + "\n") +
           "cls\n"
           "echo KALDRO DOS TEST\n" +
           run +
           "exit\n";
}

// The emulator as a child of its own, in the run's folder, with HOME there
// too so that DOSBox's own settings file is written there and not shared
// between runs; its output goes to dosbox.log. posix_spawn, since other
// threads start emulators at the same time.
int RunEmulator(const fs::path& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "SDL_", 4) != 0)
            env.push_back(*e);
    env.push_back("HOME=" + folder.string());
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string conf = (folder / "dosbox.conf").string();
    std::string seconds = std::to_string(TimeoutSeconds);
    // A DOSBox in an endless loop does not end on SIGTERM: KILL 5 s later.
    std::vector<const char*> argv = {"timeout", "-k", "5", seconds.c_str(), "dosbox", "-conf", conf.c_str(), "-noconsole", "-exit"};
    std::string outerSeconds = std::to_string(TimeoutSeconds + 10);
    if (DosEmulator == Emulator::DosBoxX)
        argv = {"timeout", "-k", "5", outerSeconds.c_str(), "node", KALDRO_DOSBOX_X_RUNNER, NodePackageFolder.c_str(),
                conf.c_str(), folder.c_str(), seconds.c_str()};
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "dosbox.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    int failed = posix_spawnp(&pid, "timeout", &actions, nullptr, const_cast<char* const*>(argv.data()), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DosRunOutcome RunOne(const DosRunPlan& plan, const std::string& dosBuild)
{
    DosRunOutcome outcome;
    char pattern[] = "/tmp/kaldro-dos-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        outcome.Error = "no temporary folder";
        return outcome;
    }
    fs::path folder = pattern;
    outcome.Folder = folder.string();
    fs::path build = dosBuild;
    fs::copy_file(build / "KALDRO.COM", folder / "KALDRO.COM");
    fs::copy_file(build / "KTEST.COM", folder / "KTEST.COM");
    fs::copy_file(build / "SHOT86.COM", folder / "SHOT86.COM");
    for (const std::string& game : plan.Games)
        fs::copy_file(build / "GAME.COM", folder / game);
    for (const std::string& name : plan.Seams)
        fs::copy_file(build / "SEAMTEST.COM", folder / name);
    if (!plan.GameMode.empty())
        std::ofstream(folder / "GAMEMODE.TXT", std::ios::binary) << plan.GameMode;
    if (!plan.MenuFile.empty())
        std::ofstream(folder / "KALDRO.INI", std::ios::binary) << plan.MenuFile;
    std::ofstream(folder / "SCRIPT.TXT", std::ios::binary) << ScriptText(plan);
    std::ofstream(folder / "dosbox.conf") << Config(plan, folder);
    if (plan.ExtraEnvironment > 0) {
        // "KALDRO_PADDINGn=", the value and its zero: 240 bytes a variable.
        std::string batch = "@echo off\r\n";
        for (int n = 0, left = plan.ExtraEnvironment; left > 17 && n < 10; ++n, left -= 240)
            batch += "set KALDRO_PADDING" + std::to_string(n) + "=" + std::string(std::min(left, 240) - 17, 'x') + "\r\n";
        std::ofstream(folder / "PADENV.BAT", std::ios::binary) << batch << "KTEST\r\n";
    }

    // A crashed session wrote nothing back, so it starts again from the same
    // files; the log of its last crash is kept.
    int code = RunEmulator(folder);
    while (code == CrashedStatus && DosEmulator == Emulator::DosBoxX && outcome.Crashes < CrashRuns) {
        ++outcome.Crashes;
        fs::rename(folder / "dosbox.log", folder / "crashed.log");
        code = RunEmulator(folder);
    }
    std::string emulator = EmulatorName();
    if (code == 124) {
        outcome.Error = emulator + " did not end within " + std::to_string(TimeoutSeconds) + " s (a hang?)";
        return outcome;
    }
    if (code == CrashedStatus && DosEmulator == Emulator::DosBoxX) {
        outcome.Error = "DOSBox-X crashed in each of " + std::to_string(CrashRuns + 1) + " runs (see dosbox.log)";
        return outcome;
    }
    if (plan.Direct) {
        outcome.Before = ReadPicture(folder / "BEFORE.BIN");
        outcome.After = ReadPicture(folder / "AFTER.BIN");
        outcome.ExitCode = ReadAll(folder / "EXIT.TXT");
        while (!outcome.ExitCode.empty() && std::isspace(static_cast<unsigned char>(outcome.ExitCode.back())))
            outcome.ExitCode.pop_back();
        if (DosEmulator == Emulator::DosBoxX)
            outcome.Console = ReadAll(folder / "dosbox.log");
        if (outcome.After.Vectors.empty())
            outcome.Error = "no picture after " + plan.Program + " (" + emulator + " exit code " + std::to_string(code) + ")";
        return outcome;
    }
    if (!fs::exists(folder / "RESULT.TXT")) {
        outcome.Error = "no RESULT.TXT (" + emulator + " exit code " + std::to_string(code) + ")";
        return outcome;
    }
    outcome.Result = ReadValues(folder / "RESULT.TXT");
    if (outcome.Result.count("error"))
        outcome.Error = "KTEST: " + outcome.Result["error"];
    if (fs::exists(folder / "GAME.TXT"))
        outcome.Game = ReadValues(folder / "GAME.TXT");
    if (fs::exists(folder / "SEAM.TXT"))
        outcome.Seam = ReadValues(folder / "SEAM.TXT");
    if (fs::exists(folder / "PROFILE.BIN")) {
        std::string bytes = ReadAll(folder / "PROFILE.BIN");
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            outcome.Samples.push_back({static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8),
                                       static_cast<uint16_t>(static_cast<uint8_t>(bytes[i + 2]) | static_cast<uint8_t>(bytes[i + 3]) << 8)});
    }
    outcome.Start = ReadScreen(folder / "SCRN00.BIN");
    outcome.Final = ReadScreen(folder / "FINAL.BIN");
    outcome.Last = ReadScreen(folder / "LAST.BIN");
    int mark = 0;
    for (uint16_t item : plan.Script) {
        if (item == ScreenMark || item == FontMark)
            ++mark;
        char name[32];
        if (item == ScreenMark) {
            std::snprintf(name, sizeof name, "SCRN%02d.BIN", mark);
            if (fs::exists(folder / name))
                outcome.Screens[mark] = ReadScreen(folder / name);
        } else if (item == FontMark) {
            std::snprintf(name, sizeof name, "FONT%02d.BIN", mark);
            if (fs::exists(folder / name)) {
                std::string bytes = ReadAll(folder / name);
                outcome.Fonts[mark].assign(bytes.begin(), bytes.end());
            }
        }
    }
    return outcome;
}

uint32_t HexOf(const std::map<std::string, std::string>& values, const std::string& key)
{
    auto it = values.find(key);
    return it == values.end() ? 0xFFFFFFFF : static_cast<uint32_t>(std::stoul(it->second, nullptr, 16));
}

}  // namespace

uint32_t DosRunOutcome::Number(const std::string& key) const
{
    return HexOf(Result, key);
}

uint32_t DosRunOutcome::GameNumber(const std::string& key) const
{
    return HexOf(Game, key);
}

uint32_t DosRunOutcome::SeamNumber(const std::string& key) const
{
    return HexOf(Seam, key);
}

const char* EmulatorName()
{
    return DosEmulator == Emulator::DosBoxX ? "DOSBox-X" : "DOSBox";
}

std::string DosBoxMissing(const std::string& dosBuild)
{
    if (DosEmulator == Emulator::DosBox && std::system("command -v dosbox >/dev/null 2>&1") != 0)
        return "dosbox is not installed (apt-get install dosbox)";
    if (DosEmulator == Emulator::DosBoxX) {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            return "node is not installed (apt-get install nodejs)";
        if (!fs::exists(fs::path(NodePackageFolder) / "dist" / "wdosbox-x.wasm"))
            return "the npm package emulators is not in " + NodePackageFolder + " (bash scripts/setup installs it)";
    }
    for (const char* name : {"KALDRO.COM", "KTEST.COM", "GAME.COM", "SEAMTEST.COM", "KEXEC.COM", "SHOT86.COM"})
        if (!fs::exists(fs::path(dosBuild) / name))
            return dosBuild + "/" + name + " is missing (cmake --preset dos && cmake --build --preset dos)";
    return "";
}

std::vector<DosRunOutcome> RunInDosBox(const std::vector<DosRunPlan>& plans, const std::string& dosBuild)
{
    std::vector<DosRunOutcome> outcomes(plans.size());
    std::atomic<size_t> next{0};
    unsigned workers = DosBoxesAtOnce();
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers && i < plans.size(); ++i)
        threads.emplace_back([&] {
            for (size_t k = next++; k < plans.size(); k = next++)
                outcomes[k] = RunOne(plans[k], dosBuild);
        });
    for (std::thread& thread : threads)
        thread.join();
    return outcomes;
}

void RemoveRunFolders(const std::vector<DosRunOutcome>& outcomes)
{
    if (std::getenv("KALDRO_KEEP_DOS_RUNS") != nullptr)
        return;
    for (const DosRunOutcome& outcome : outcomes)
        if (!outcome.Folder.empty())
            fs::remove_all(outcome.Folder);
}

std::map<std::string, std::string> ReadValues(const fs::path& path)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(ReadAll(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}


std::string HexText(const std::string& bytes)
{
    std::string hex;
    for (unsigned char b : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    return hex;
}

std::vector<uint8_t> HexBytes(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}
