// Fuzzing the whole launcher on the emulated PC: the input chooses the
// adapter, which games are missing and what DOS answers a load-and-execute
// call, then gives the BIOS key codes the launcher reads, until it runs a
// game, ends, or the keys run out. After every key it checks what must always
// hold; a broken rule aborts, which the fuzzer reports with the input.
//
// Input: byte 0 the adapter (bits 0-1) and whether the folder has a menu
// file of many games (bit 2, ManyGames below), so that the menus scroll;
// bytes 1-2 a mask of missing games; byte 3 the answer to the execution;
// then keys: a byte below F0h is one key of the table below, F0h and above
// takes the next two bytes as a raw key word.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "games_table.h"
#include "launcher/launcher.h"
#include "launcher/menufile.h"
#include "platform/host/emulated/emulated_pc.h"
#include "screen/console.h"
#include "system/heap.h"
#include "system/text.h"
#include "system_state.h"
#include "winstack/winstack.h"

namespace {

const std::vector<std::string> Games = AllGameFiles();
const int GameCount = static_cast<int>(Games.size());

const uint16_t KeyTable[] = {
    0x1C0D, 0x011B, 0x3920, 0x4800, 0x5000, 0x4B00, 0x4D00, 0x0E08, 0x0F09, 0x4700, 0x4F00,
    0x0231, 0x0332, 0x0433, 0x0534, 0x0635, 0x0736, 0x0837, 0x0938, 0x0A39, 0x0B30,
    0x1071, 0x2D78, 0x1E61, 0x3B00, 0x0000 /* Ctrl-Break */, 0x2E03 /* Ctrl-C */, 0x0F00,
    0x4900 /* PgUp */, 0x5100 /* PgDn */,
};
const int KeyTableSize = sizeof KeyTable / sizeof KeyTable[0];

[[noreturn]] void Broken(const char* rule)
{
    std::fprintf(stderr, "launcher fuzz: broken rule: %s\n", rule);
    std::abort();
}

std::string Folder;
std::set<std::pair<std::string, std::string>> Allowed, AllowedMany;

// A menu file of the most games the main menu takes, each running a file
// of the games folder, with levels, a submenu of the most choices, a note
// and a submenu of submenus among them; and the runs it allows, written
// apart from the launcher's table as the tests' games table is.
struct ManyGamesFile {
    std::string Text;
    std::set<std::pair<std::string, std::string>> Runs;
};

ManyGamesFile ManyGames()
{
    ManyGamesFile file;
    for (int i = 0; i < 50; ++i) {
        std::string n = std::to_string(i + 1), program = Games[i % GameCount];
        file.Text += "[game]\ncaption = Game " + n + "\nhint = hint " + n + "\nrun = " + program + "\n";
        switch (i % 4) {
        case 0:
            file.Text += "tail = \" -g" + n + "\"\n";
            file.Runs.insert({program, " -g" + n});
            break;
        case 1:
            file.Text += "tail = \" -g" + n + " -l%L\"\nlevels = 1 12\nnote = a note\n";
            for (int level = 1; level <= 12; ++level)
                file.Runs.insert({program, " -g" + n + " -l" + std::to_string(level)});
            break;
        case 2:  // a submenu of twenty (game 3) or three, each choice's own tail
            for (int c = 1; c <= (i == 2 ? 20 : 3); ++c) {
                std::string tail = " -g" + n + " -c" + std::to_string(c);
                file.Text += "[choice]\ncaption = Choice " + std::to_string(c) + "\ntail = \"" + tail + "\"\n";
                file.Runs.insert({program, tail});
            }
            break;
        default:  // episodes counted on from 0 through a submenu of submenus
            file.Text += "tail = \" -g" + n + " -m%L\"\nlevels = 1 9\n[choice]\ncaption = Part 1\n";
            for (int e = 0; e < 2; ++e) {
                file.Text += "[subchoice]\ncaption = Episode " + std::to_string(e + 1) + "\nfirst = " +
                             std::to_string(10 * e) + "\n";
                for (int level = 1; level <= 9; ++level)
                    file.Runs.insert({program, " -g" + n + " -m" + std::to_string(10 * e + level - 1)});
            }
            break;
        }
    }
    return file;
}
ManyGamesFile TheManyGames;

// What an input's run checks against.
struct Run {
    EmulatedPc* Pc;
    const uint8_t* Keys;
    size_t Left;
    std::vector<uint8_t> Memory;  // emulated memory at start
    int MainMenuHeap = -1;        // heap in use the first time the main menu waited
    bool ManyGames = false;       // the menu file of many games is in the folder
};

// The console window is the top window's interior: its frame less one cell
// each side, the frame being the saved rectangle less the shadow margin.
void CheckConsoleWindow()
{
    TConsoleWindow expected{0, 0, 79, 24};
    if (const TWindowRec* w = TopWindow) {
        int margin = w->HasShadow ? 2 : 0;
        int below = w->HasShadow ? 1 : 0;
        expected = TConsoleWindow{static_cast<uint8_t>(w->SaveLeft + margin), w->SaveTop,
                                  static_cast<uint8_t>(w->SaveRight - 2),
                                  static_cast<uint8_t>(w->SaveBottom - below - 2)};
    }
    if (std::memcmp(&expected, &ConsoleWindow, sizeof expected) != 0)
        Broken("the console window is the top window's interior");
}

bool ShowsMainMenu(const EmulatedPc& pc)
{
    TextRef title = " Главно меню "_mik;
    for (int i = 0; i < title.Len; ++i)
        if (pc.CharAt(35 + i, 5) != title.Chars[i])
            return false;
    return true;
}

void CheckAtKey(Run& run)
{
    EmulatedPc& pc = *run.Pc;
    int count = 0;
    for (const TWindowRec* w = TopWindow; w; w = w->Below)
        ++count;
    if (count != WindowCount || WindowCount > 2)
        Broken("at most two windows, as many as WindowCount says");
    CheckConsoleWindow();
    if (run.ManyGames && (MenuFaultsFound != 0 || MenuGameCount != 50))
        Broken("the menu file of many games is read whole, without a fault");
    if (HeapUsed() > HeapSize || HeapHighWater() > HeapSize)
        Broken("the heap stays within its arena");
    if (ShowsMainMenu(pc) && WindowCount == 2) {
        if (run.MainMenuHeap < 0)
            run.MainMenuHeap = HeapUsed();
        else if (run.MainMenuHeap != HeapUsed())
            Broken("the heap is back at its level each time the main menu waits");
    }
    if (pc.StrayWrites != 0)
        Broken("nothing is written outside video memory and the BIOS data");
}

// Emulated memory as the emulated PC began, apart from video memory, the
// vectors and the BIOS data: checked once the run is over.
void CheckMemory(const Run& run)
{
    const uint8_t* now = run.Pc->Memory.data();
    const uint8_t* before = run.Memory.data();
    if (std::memcmp(now + 0x500, before + 0x500, 0xA0000 - 0x500) != 0 ||
        std::memcmp(now + 0xC0000, before + 0xC0000, run.Memory.size() - 0xC0000) != 0)
        Broken("nothing is written outside video memory, the vectors and the BIOS data");
}

uint16_t NextKey(Run& run)
{
    uint8_t b = run.Keys[0];
    if (b < 0xF0 || run.Left < 3) {
        ++run.Keys;
        --run.Left;
        return KeyTable[b % KeyTableSize];
    }
    uint16_t key = static_cast<uint16_t>(run.Keys[1] << 8 | run.Keys[2]);
    run.Keys += 3;
    run.Left -= 3;
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/kaldro-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        Broken("a games folder can be made");
    Folder = pattern;
    std::atexit([] { std::filesystem::remove_all(Folder); });
    Allowed = AllowedRuns();
    TheManyGames = ManyGames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const Adapter adapters[] = {Adapter::Vga, Adapter::Ega, Adapter::Cga, Adapter::Mda};
    static const uint16_t answers[] = {0, 0, 2, 5, 8, 11};
    unsigned missing = data[1] | data[2] << 8;
    static unsigned folderMissing = ~0u;  // the games folder as the last input left it
    for (int g = 0; g < GameCount && missing != folderMissing; ++g) {
        std::string path = Folder + "/" + Games[g];
        if (missing & (1u << g)) {
            unlink(path.c_str());
        } else if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs("stand-in", f);
            std::fclose(f);
        }
    }
    folderMissing = missing;
    bool many = data[0] & 4;
    static int folderMany = -1;  // whether the last input left the menu file there
    if (many != folderMany) {
        std::string path = Folder + "/KALDRO.INI";
        if (!many)
            unlink(path.c_str());
        else if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(TheManyGames.Text.c_str(), f);
            std::fclose(f);
        }
        folderMany = many;
    }
    const std::set<std::pair<std::string, std::string>>& allowed = many ? TheManyGames.Runs : Allowed;
    uint16_t answer = answers[data[3] % 6];

    EmulatedPc pc(adapters[data[0] & 3]);
    pc.Recording = false;
    pc.DosFolder = Folder;
    Run run{&pc, data + 4, size - 4, std::vector<uint8_t>(pc.Memory.begin(), pc.Memory.end())};
    run.ManyGames = many;
    pc.WaitForInput = [&run] {
        CheckAtKey(run);
        if (run.Left == 0)
            throw OutOfKeys{};
        run.Pc->TypeKey(NextKey(run));
        return true;
    };
    pc.OnExecute = [&](const ExecRequest& request) -> uint16_t {
        if (!allowed.count({request.Program, request.TailText}))
            Broken("a game starts only with a command tail of the games table or the menu file");
        if (WindowCount != 0 || HeapUsed() != 0)
            Broken("every window and the heap are given back before a game runs");
        return answer;
    };
    CurrentPc = &pc;
    ResetSystemState();  // each input starts the launcher as a freshly loaded program
    try {
        LauncherMain();
    } catch (const ProgramExit& exit) {
        if (exit.Code != 0)
            Broken("the launcher ends with exit code 0");
        if (WindowCount != 0 || HeapUsed() != 0)
            Broken("the launcher gives back every window and the heap at its end");
    } catch (const OutOfKeys&) {
    }
    CheckMemory(run);
    CurrentPc = nullptr;
    return 0;
}
