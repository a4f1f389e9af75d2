// kaldro for the host: the emulated PC with the terminal as its monitor and
// keyboard, the launcher running on it, and games run as child processes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>
#include "launcher/launcher.h"
#include "platform/host/games/child.h"
#include "platform/host/command_line.h"
#include "platform/host/emulated/emulated_pc.h"
#include "platform/host/terminal/terminal.h"
#include "system/heap.h"

// How long a keyboard poll that finds no key waits for the terminal while the
// system does more than wait for a key: short enough that the system's other
// work goes on. A system that only waits for a key is waited with until
// something comes, so an idle launcher makes no wake-ups at all.
static const int KeyWaitMs = 10;

// Why the last game could not run, and what to do: printed below the
// system's own " Error executing" line once the terminal is given back.
static std::string GameProblem;
// Why a game's file could not be opened where the message box cannot say
// (several files are its name apart from case), each once, printed with it.
static std::vector<std::string> NameProblems;

int main(int argc, char** argv)
{
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.Action) {
    case CommandAction::Help:
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    case CommandAction::Version:
        std::printf("kaldro %s\n", KaldroVersion);
        return 0;
    case CommandAction::Error:
        std::fprintf(stderr, "kaldro: %s\n", line.Problem.c_str());
        return 2;
    case CommandAction::Run:
        break;
    }
    // The menu file is named from where kaldro started, before the games
    // folder becomes the current directory; DOS opens it by its whole path.
    std::string menuFile = line.MenuFile;
    if (!menuFile.empty() && menuFile[0] != '/') {
        char* here = getcwd(nullptr, 0);
        if (here != nullptr)
            menuFile = std::string(here) + "/" + menuFile;
        std::free(here);
    }
    if (!menuFile.empty() && access(menuFile.c_str(), F_OK) != 0) {
        std::fprintf(stderr, "kaldro: no menu file '%s': %s\n", menuFile.c_str(), std::strerror(errno));
        return 2;
    }
    if (menuFile.size() > 255) {
        std::fprintf(stderr, "kaldro: the menu file's path is longer than 255 bytes: %s\n", menuFile.c_str());
        return 2;
    }
    // The games folder becomes the current directory: DOS's, and the one the
    // games are started in.
    if (!line.Folder.empty() && chdir(line.Folder.c_str()) != 0) {
        std::fprintf(stderr, "kaldro: cannot enter the games folder '%s': %s\n", line.Folder.c_str(),
                     std::strerror(errno));
        return 2;
    }

    static Terminal terminal;
    std::string problem;
    if (!terminal.Start(problem, line.Chosen)) {
        std::fprintf(stderr, "kaldro: %s\n", problem.c_str());
        return 1;
    }
    static EmulatedPc pc(terminal.TheAdapter());
    pc.Recording = false;  // the record is for tests; a session would grow it without end
    pc.WaitForInput = [] { return terminal.WaitForKeys(pc, pc.OnlyPolling() ? -1 : KeyWaitMs); };
    pc.OnWait = [](uint32_t microseconds) { terminal.Pause(pc, microseconds); };
    pc.OnExecute = [](const ExecRequest& request) {
        terminal.Suspend();
        return RunGameProcess(request, GameProblem);
    };
    pc.OnNotFound = [](const ExecRequest& request) { GameProblem = WhyGameIsMissing(request); };
    pc.OnSeveralNamed = [](const std::string& name) {
        std::string line = WhySeveralAreNamed(name);
        if (std::find(NameProblems.begin(), NameProblems.end(), line) == NameProblems.end())
            NameProblems.push_back(line);
    };
    if (!menuFile.empty())
        pc.MenuFile = menuFile;
    CurrentPc = &pc;
    HeapReset();

    int exitCode = 0;
    try {
        LauncherMain();
    } catch (const ProgramExit& exit) {
        exitCode = exit.Code;
    } catch (const TerminalLeave& leave) {
        terminal.End();  // the launcher's screen is not left behind
        return leave.ExitCode;
    } catch (...) {
        terminal.End();  // so that the report of what went wrong lands in the normal screen
        throw;
    }
    terminal.End();
    terminal.PrintEndRows(pc);
    std::fflush(stdout);
    for (const std::string& line : NameProblems)
        if (line != GameProblem)
            std::fprintf(stderr, "kaldro: %s\n", line.c_str());
    if (!GameProblem.empty())
        std::fprintf(stderr, "kaldro: %s\n", GameProblem.c_str());
    return exitCode;
}
