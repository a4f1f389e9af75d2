#include "dos_flows.h"
#include "games_table.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>
#include "pc_test.h"

std::string DosBuildFolder;

namespace {

const uint16_t S = ScreenMark;
const uint16_t F = FontMark;
static_assert(AbsentGameKey != S && AbsentGameKey != F, "a mark would be taken for a game the table lacks");
using Keys = std::vector<uint16_t>;

Keys Downs(int n)
{
    return Keys(n, Key::Down);
}

Keys Typed(const std::string& digits)
{
    Keys keys;
    for (char d : digits)
        keys.push_back(Key::Char(d));
    return keys;
}

const Keys Enter = {Key::Enter};
const Keys Esc = {Key::Esc};
const Keys Space = {Key::Space};

const std::vector<std::string> AllGames = AllGameFiles();

// A user's menu file: a sound game and a broken one.
const char* const UserMenuFile =
    "; KALDRO.INI\r\n"
    "[game]\r\n"
    "caption = Командир Кийн\r\n"
    "hint = Нивото по избор\r\n"
    "run = KEEN4.EXE\r\n"
    "tail = \" -level %L\"\r\n"
    "levels = 1 5\r\n"
    "[game]\r\n"
    "caption = Broken\r\n"
    "colour = red\r\n"
    "run = WC.EXE\r\n";

// Fifty games of every kind: for the time from the load to the first wait
// for a key, beside the built-in menu's.
std::string FiftyGames()
{
    std::string text;
    for (int i = 0; i < 50; ++i) {
        std::string n = std::to_string(i + 1);
        text += "[game]\r\ncaption = Игра номер " + n + "\r\nhint = Зарежда ниво по избор\r\n";
        switch (i % 3) {
        case 0:
            text += "run = KEEN4.EXE\r\ntail = \" /TEDLEVEL %L\"\r\nlevels = 1 18\r\n";
            break;
        case 1:
            text += "run = PRINCE.EXE\r\ntail = ZULBRAN\r\nnote = Натиснете клавиш\r\n";
            break;
        default:
            text += "run = WOLF6E.EXE\r\ntail = \" /TEDLEVEL %L\"\r\nlevels = 1 10\r\n";
            // Game 48 has a submenu of twenty, the most a submenu takes.
            for (int e = 0; e < (i == 47 ? 20 : 2); ++e)
                text += "[choice]\r\ncaption = Episode " + std::to_string(e + 1) + "\r\nfirst = " +
                        std::to_string(i == 47 ? 2 * e : 10 * e) + "\r\n";
            break;
        }
    }
    return text;
}

// The menu file that is timed and profiled: the fifty games, or the file
// KALDRO_DOS_TIMED_MENU names (scripts/measure-menu times smaller ones too).
std::string TimedMenuFile()
{
    const char* path = std::getenv("KALDRO_DOS_TIMED_MENU");
    if (path == nullptr)
        return FiftyGames();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fifty-game menu is timed only when asked for (KALDRO_DOS_FIFTY_GAMES=1,
// as scripts/measure-menu does): it needs the main menu to scroll.
const bool FiftyGamesTimed = std::getenv("KALDRO_DOS_FIFTY_GAMES") != nullptr;

struct Suite {
    std::vector<DosRunPlan> Plans;
    std::vector<DosRunOutcome> Outcomes;
    std::vector<FlowRun> Runs;  // by flow case, in FlowCases order
    std::vector<FlowCase> Cases;
};
std::unique_ptr<Suite> TheSuite;

DosRunPlan PlanOf(const FlowCase& c)
{
    const Flow& flow = Flows()[c.FlowIndex];
    DosRunPlan plan;
    plan.Machine = Adapters()[c.AdapterIndex].Machine;
    plan.Program = "KALDRO.COM";
    plan.Script = flow.Script;
    plan.StartMode = flow.StartMode;
    plan.GameMode = flow.GameMode;
    plan.StartRowIn50Rows = flow.StartRowIn50Rows;
    plan.MenuFile = flow.MenuFile;
    plan.StartWithEspSet = flow.StartWithEspSet;
    for (const std::string& game : AllGames)
        if (std::find(flow.Missing.begin(), flow.Missing.end(), game) == flow.Missing.end())
            plan.Games.push_back(game);
    return plan;
}

// The runs the selected tests look at: a flow test its own case; an adapter
// test the Spear Of Destiny, Prince Of Persia and fifty-games flows and the
// stand-in alone.
bool Selected(const std::string& suffix)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            std::string name = test.name();
            if (test.should_run() && name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                name[name.size() - suffix.size() - 1] == '/')
                return true;
        }
    }
    return false;
}

bool Needed(const FlowCase& c)
{
    const std::string& flow = Flows()[c.FlowIndex].Name;
    return Selected(CaseName(c)) ||
           ((flow == "SpearLevel21" || flow == "Prince" || flow == "FiftyGamesScrolled") &&
            Selected(Adapters()[c.AdapterIndex].Name));
}

Suite& TheRuns()
{
    if (TheSuite)
        return *TheSuite;
    TheSuite = std::make_unique<Suite>();
    Suite& suite = *TheSuite;
    suite.Cases = FlowCases();
    std::vector<size_t> wanted;  // the plans to run, by index
    for (const FlowCase& c : suite.Cases) {
        if (Needed(c))
            wanted.push_back(suite.Plans.size());
        suite.Plans.push_back(PlanOf(c));
    }
    for (const DosAdapter& adapter : Adapters()) {
        if (Selected(adapter.Name))
            wanted.push_back(suite.Plans.size());
        suite.Plans.push_back(DosRunPlan{adapter.Machine, "PRINCE.EXE", {}, -1, {"PRINCE.EXE"}, {}});
    }
    // The launcher at 3,000 cycles, the speed of a slow PC, up to the main
    // menu and one move in it: how long it takes to start and to move.
    for (const DosAdapter& adapter : Adapters()) {
        if (Selected(adapter.Name))
            wanted.push_back(suite.Plans.size());
        DosRunPlan timed{adapter.Machine, "KALDRO.COM", {Key::Down, Key::Esc}, -1, {}, {}};
        timed.Cycles = 3000;
        suite.Plans.push_back(timed);
    }
    // The same with a menu file of fifty games.
    for (const DosAdapter& adapter : Adapters()) {
        if (Selected(adapter.Name) && FiftyGamesTimed)
            wanted.push_back(suite.Plans.size());
        DosRunPlan timed{adapter.Machine, "KALDRO.COM", {Key::Esc}, -1, {}, {}};
        timed.Cycles = 3000;
        timed.MenuFile = TimedMenuFile();
        suite.Plans.push_back(timed);
    }
    // The stand-in alone and under the launcher with a long environment.
    for (bool under : {false, true}) {
        if (Selected(Adapters()[0].Name))
            wanted.push_back(suite.Plans.size());
        // Without Prince Of Persia in the test table (its test is skipped) the stand-in alone twice.
        bool prince = FlowIndexOf("Prince") >= 0;
        DosRunPlan plan = under && prince ? PlanOf(FlowCase{0, FlowIndexOf("Prince")})
                                          : DosRunPlan{Adapters()[0].Machine, "PRINCE.EXE", {}, -1, {"PRINCE.EXE"}, {}};
        plan.ExtraEnvironment = LongEnvironmentBytes;
        suite.Plans.push_back(plan);
    }
    // With KALDRO_DOS_PROFILE set (scripts/measure-dos), a profile of the
    // start-up on the first adapter at 3,000 cycles; of the start-up with
    // the fifty-game menu file when it is "fifty" (scripts/profile-dos).
    const char* profile = std::getenv("KALDRO_DOS_PROFILE");
    if (profile != nullptr)
        wanted.push_back(suite.Plans.size());
    DosRunPlan profiled{Adapters()[0].Machine, "KALDRO.COM", {Key::Esc}, -1, {}, {}};
    profiled.Cycles = 3000;
    profiled.Profile = true;
    if (profile != nullptr && std::string(profile) == "fifty")
        profiled.MenuFile = TimedMenuFile();
    suite.Plans.push_back(profiled);
    std::vector<DosRunPlan> plans;
    for (size_t i : wanted)
        plans.push_back(suite.Plans[i]);
    std::vector<DosRunOutcome> outcomes = RunInDosBox(plans, DosBuildFolder);
    suite.Outcomes.assign(suite.Plans.size(), DosRunOutcome{});
    for (DosRunOutcome& outcome : suite.Outcomes)
        outcome.Error = "not run: no selected test needs it";
    for (size_t k = 0; k < wanted.size(); ++k)
        suite.Outcomes[wanted[k]] = outcomes[k];
    for (size_t i = 0; i < suite.Cases.size(); ++i) {
        FlowRun run{suite.Outcomes[i], {}};
        if (run.Dos.Error.empty())
            run.Emulated = RunOnEmulatedPc(Adapters()[suite.Cases[i].AdapterIndex].Emulated, suite.Plans[i], run.Dos);
        suite.Runs.push_back(run);
    }
    return suite;
}

}  // namespace

// DOSBox-X has DOSBox's four and more: a true MDA, the PCjr's and the
// Tandy's video (a CGA to the launcher) and an S3 SVGA.
const std::vector<DosAdapter>& Adapters()
{
    static const std::vector<DosAdapter> dosbox = {
        {"Vga", "vgaonly", Adapter::Vga},
        {"Ega", "ega", Adapter::Ega},
        {"Cga", "cga", Adapter::Cga},
        {"Hercules", "hercules", Adapter::Mda},
    };
    static const std::vector<DosAdapter> dosboxX = [] {
        std::vector<DosAdapter> adapters = dosbox;
        adapters.push_back({"Mda", "mda", Adapter::Mda});
        adapters.push_back({"Pcjr", "pcjr", Adapter::Cga});
        adapters.push_back({"Tandy", "tandy", Adapter::Cga});
        adapters.push_back({"SvgaS3", "svga_s3", Adapter::Vga});
        return adapters;
    }();
    return DosEmulator == Emulator::DosBoxX ? dosboxX : dosbox;
}

// S marks the screen to save, F the font; the marks sit where the launcher
// waits for the key after them.
const std::vector<Flow>& Flows()
{
    const std::string wing = "Wing Commander 1-2", keen = "Commander Keen 4-6", wolf = "Wolfenstein 3D",
                      doom = "Doom 1-2";
    const Keys prince = ChooseGame("Prince Of Persia 1"), rider = ChooseGame("Down Rider");
    // A flow whose game the test table does not have is left out.
    static const std::vector<Flow> flows = [&] {
        std::vector<Flow> all = {
            {"Quit", Keys{F, S} + Downs(QuitIndex) + Keys{S} + Enter, {}, Ending::Farewell, "", ""},
            {"Esc", Keys{S} + Esc, {}, Ending::Farewell, "", ""},
            {"Prince", Keys{S} + prince + Keys{S} + Space, {}, Ending::Game, "PRINCE.EXE", "ZULBRAN"},
            {"WingCommander1", ChooseGame(wing) + Keys{S} + ChooseIn(wing, "Wing Commander 1"), {}, Ending::Game,
             "WC.EXE", "Pelmor -k"},
            {"Keen5Level7",
             ChooseGame(keen) + Keys{S} + ChooseIn(keen, "Commander Keen 5") + Keys{S} + Typed("7") + Keys{S} + Enter,
             {}, Ending::Game, "KEEN5.EXE", " /TEDLEVEL 7"},
            {"WolfensteinEpisode6Level10",
             ChooseGame(wolf) + Keys{S} + ChooseIn(wolf, "Confrontation") + Keys{S} + Typed("10") + Keys{S} + Enter,
             {}, Ending::Game, "WOLF6E.EXE", " /TEDLEVEL 59"},
            {"SpearLevel21", Keys{S} + ChooseGame("Spear Of Destiny") + Keys{S} + Typed("21") + Enter, {},
             Ending::Game, "WOLF.EXE", " /TEDLEVEL 20"},
            {"DownRiderLevel1", rider + Typed("1") + Keys{S} + Enter, {}, Ending::Game, "DR.EXE", " 0"},
            {"Doom1Episode3Level9",
             ChooseGame(doom) + Keys{S} + ChooseIn(doom, "Doom 1") + Keys{S} + ChooseIn("Doom 1", "Inferno") +
                 Typed("9") + Enter + Keys{S} + Space,
             {}, Ending::Game, "DOOM.EXE", " -DEVPARM -WARP 3 9"},
            {"Doom2Level32", KeysTo({doom, "Doom 2"}) + Typed("32") + Enter + Keys{S} + Esc, {}, Ending::Game,
             "DOOM2.EXE", " -DEVPARM -WARP 32"},
            // The message box, then the submenu again with Wing Commander 2
            // current, then the main menu with Wing Commander current.
            {"MissingWingCommander2",
             KeysTo({wing, "Wing Commander 2"}) + Keys{S} + Enter + Keys{S} + Esc + Keys{S} + Esc, {"WC2.EXE"},
             Ending::Farewell, "", ""},
            // DR.COM passes the test, DR.EXE is not there to run.
            {"RefusedDownRider", rider + Typed("1") + Enter, {"DR.EXE"}, Ending::Refused, "DR.EXE", ""},
            // Started in the 40-column mode 1, the launcher switches to mode 3.
            {"StartedIn40Columns", Keys{S} + Esc, {}, Ending::Farewell, "", "", 1},
            // A game that ends with an exit code of its own, and one that leaves
            // ESP's upper half set: the launcher ends as after any game.
            {"PrinceFails", Keys{S} + prince + Keys{S} + Space, {}, Ending::Game, "PRINCE.EXE", "ZULBRAN", -1, "F"},
            {"PrinceLeavesEspSet", Keys{S} + prince + Keys{S} + Space, {}, Ending::Game, "PRINCE.EXE", "ZULBRAN", -1,
             "E"},
            // A game that stays resident right above the launcher, which cannot
            // have its memory back: it ends at once, as after any game.
            {"PrinceStaysResident", Keys{S} + prince + Keys{S} + Space, {}, Ending::Game, "PRINCE.EXE", "ZULBRAN",
             -1, "T"},
            // Started in 50 rows (43 on an EGA) with the cursor on row 40, or
            // on row 26, the first below the 25 rows the launcher's font leaves:
            // the launcher ends on them.
            {"StartedIn50Rows", Keys{S} + Esc, {}, Ending::Farewell, "", "", -1, "", 40},
            {"StartedIn50RowsOnRow26", Keys{S} + Esc, {}, Ending::Farewell, "", "", -1, "", 26},
            // Started with ESP's upper half set, as a DOS extender may leave it:
            // the launcher's own stack is ESP as a whole.
            {"StartedWithEspSet", Keys{S} + Esc, {}, Ending::Farewell, "", "", -1, "", 0, {}, true},
            // A user's menu file in UTF-8 with CR LF: its fault in the box at
            // start, then its sound game in the main menu, run with its tail.
            {"UserMenuFile", Keys{S} + Enter + Keys{S} + Enter + Typed("5") + Keys{S} + Enter, {}, Ending::Game,
             "KEEN4.EXE", " -level 5", -1, "", 0, UserMenuFile},
            // Fifty games, moved through with the pages, End, Home and the
            // arrows (Up from the first goes round to Quit), then game 48's
            // submenu of twenty, its episode 19 (first 36) at level 7.
            {"FiftyGamesScrolled",
             Keys{S, Key::PgDn, S, Key::PgDn, Key::Down, S, Key::End, S, Key::PgUp, S, Key::Home, S, Key::Up, S,
                  Key::Up, Key::Up, Key::Up, S} +
                 Enter + Keys{S, Key::PgDn, S, Key::End, S, Key::Up, Key::Up, S} + Enter + Typed("7") + Keys{S} + Enter,
             {}, Ending::Game, "WOLF6E.EXE", " /TEDLEVEL 42", -1, "", 0, FiftyGames()},
        };
        std::erase_if(all, [](const Flow& flow) {
            if (!UsesAbsentGame(flow.Script))
                return false;
            std::printf("left out, its game is not in the test table: %s\n", flow.Name.c_str());
            return true;
        });
        return all;
    }();
    return flows;
}

int FlowIndexOf(const std::string& name)
{
    for (size_t i = 0; i < Flows().size(); ++i)
        if (Flows()[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

std::vector<FlowCase> FlowCases()
{
    std::vector<FlowCase> cases;
    for (size_t a = 0; a < Adapters().size(); ++a)
        for (size_t f = 0; f < Flows().size(); ++f) {
            bool colourMode = Flows()[f].StartMode >= 0 && Flows()[f].StartMode != 7;
            if (colourMode && Adapters()[a].Emulated == Adapter::Mda)
                continue;  // a monochrome adapter has no colour mode to start in
            Adapter emulated = Adapters()[a].Emulated;
            if (Flows()[f].StartRowIn50Rows != 0 && emulated != Adapter::Vga && emulated != Adapter::Ega)
                continue;  // no character generator, no 8x8 font to load
            cases.push_back(FlowCase{static_cast<int>(a), static_cast<int>(f)});
        }
    return cases;
}

std::string CaseName(const FlowCase& c)
{
    return Adapters()[c.AdapterIndex].Name + "_" + Flows()[c.FlowIndex].Name;
}

const FlowRun& FlowRunOf(const FlowCase& c)
{
    Suite& suite = TheRuns();
    for (size_t i = 0; i < suite.Cases.size(); ++i)
        if (suite.Cases[i].AdapterIndex == c.AdapterIndex && suite.Cases[i].FlowIndex == c.FlowIndex)
            return suite.Runs[i];
    static FlowRun none;
    none.Dos.Error = "no such case";
    return none;
}

const DosRunOutcome& AloneRunOf(int adapterIndex)
{
    Suite& suite = TheRuns();
    return suite.Outcomes[suite.Cases.size() + adapterIndex];
}

// The figures as they are printed, for KALDRO_DOS_FIGURES.
static std::string FigureText;

__attribute__((format(printf, 1, 2))) static void Figure(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, stdout);
    FigureText += line;
}

const DosRunOutcome& LongEnvironmentRunOf(bool underTheLauncher)
{
    Suite& suite = TheRuns();
    return suite.Outcomes[suite.Cases.size() + 3 * Adapters().size() + (underTheLauncher ? 1 : 0)];
}

GameMemory MemoryTheGameLoses(const DosRunOutcome& alone, const DosRunOutcome& under)
{
    GameMemory memory;
    if (alone.Game.empty() || under.Game.empty() || under.GameNumber("parent_environment_paragraphs") == 0xFFFFFFFF) {
        memory.Error = "the stand-in did not run" + std::string(alone.Game.empty() ? " alone" : " under the launcher") +
                       " (" + alone.Error + under.Error + ")";
        return memory;
    }
    memory.Lost = (alone.GameNumber("free_paragraphs") - under.GameNumber("free_paragraphs")) * 16;
    memory.Environment = under.GameNumber("parent_environment_paragraphs") * 16;
    memory.Own = memory.Lost - memory.Environment;
    return memory;
}

void PrintFigures()
{
    if (!TheSuite)
        return;
    Suite& suite = *TheSuite;
    uint32_t stack = 0, heap = 0, arena = 0, live = 0;
    std::string stackAt, heapAt, liveAt;
    for (size_t i = 0; i < suite.Cases.size(); ++i) {
        const DosRunOutcome& dos = suite.Runs[i].Dos;
        if (!dos.Result.count("stack_used"))
            continue;
        if (dos.Number("stack_used") > stack) {
            stack = dos.Number("stack_used");
            stackAt = CaseName(suite.Cases[i]);
        }
        if (dos.Number("heap_high_water") > heap) {
            heap = dos.Number("heap_high_water");
            heapAt = CaseName(suite.Cases[i]);
        }
        arena = dos.Number("heap_arena");
        if (dos.Number("stack_live_at_exec") > live) {
            live = dos.Number("stack_live_at_exec");
            liveAt = CaseName(suite.Cases[i]);
        }
    }
    size_t flows = 0;
    for (const FlowRun& run : suite.Runs)
        flows += run.Dos.Result.count("stack_used");
    Figure("DOS figures over %zu flows in %s:\n", flows, EmulatorName());
    Figure("figure flows %zu\n", flows);
    if (DosEmulator == Emulator::DosBoxX) {
        int crashes = 0, runs = 0;
        for (const DosRunOutcome& outcome : suite.Outcomes)
            if (!outcome.Folder.empty()) {
                crashes += outcome.Crashes;
                runs += 1 + outcome.Crashes;
            }
        Figure("figure sessions_crashed %d of %d sessions\n", crashes, runs);
    }
    Figure("figure stack_high_water %u %s\n", stack, stackAt.c_str());
    Figure("figure heap_high_water %u %s\n", heap, heapAt.c_str());
    Figure("figure heap_arena %u\n", arena);
    Figure("figure stack_live_at_exec %u %s\n", live, liveAt.c_str());
    for (size_t a = 0; a < Adapters().size(); ++a) {
        const DosRunOutcome& timed = suite.Outcomes[suite.Cases.size() + Adapters().size() + a];
        if (timed.Result.count("first_key_wait")) {  // timer counts of 1/1,193,182 s
            Figure("figure main_menu_ms_%s %.1f at 3000 cycles\n", Adapters()[a].Machine.c_str(),
                   timed.Number("first_key_wait") / 1193.182);
            Figure("figure menu_move_ms_%s %.1f at 3000 cycles\n", Adapters()[a].Machine.c_str(),
                   timed.Number("first_key_taken") / 1193.182);
        }
        const DosRunOutcome& fifty = suite.Outcomes[suite.Cases.size() + 2 * Adapters().size() + a];
        if (fifty.Result.count("first_key_wait"))
            Figure("figure main_menu_50_games_ms_%s %.1f at 3000 cycles\n", Adapters()[a].Machine.c_str(),
                   fifty.Number("first_key_wait") / 1193.182);
    }
    if (FiftyGamesTimed)
        Figure("figure timed_menu_bytes %zu\n", TimedMenuFile().size());
    // What the game loses: "figure game_loses_MACHINE_LENGTH LOST own=...
    // environment=...", with the tests' environment (short) or one of 1 KB
    // more (long).
    auto memoryFigure = [](const std::string& name, const DosRunOutcome& alone, const DosRunOutcome& under) {
        GameMemory memory = MemoryTheGameLoses(alone, under);
        if (!memory.Error.empty())
            return;
        Figure("figure game_loses_%s %u own=%u environment=%u environment_used=%u free_alone=%u free_under=%u\n",
               name.c_str(), memory.Lost, memory.Own, memory.Environment, under.GameNumber("parent_environment_used"),
               alone.GameNumber("free_paragraphs") * 16, under.GameNumber("free_paragraphs") * 16);
    };
    for (size_t a = 0; a < Adapters().size(); ++a)
        memoryFigure(Adapters()[a].Machine + "_short", AloneRunOf(static_cast<int>(a)),
                     FlowRunOf(FlowCase{static_cast<int>(a), FlowIndexOf("Prince")}).Dos);
    memoryFigure(Adapters()[0].Machine + "_long", LongEnvironmentRunOf(false), LongEnvironmentRunOf(true));
    // The profile: "profile IP COUNT" for the launcher's own code (its
    // offsets are KALDRO.elf's addresses), "profile outside COUNT" for the
    // BIOS's and DOS's, DOS's load of the program among them.
    const DosRunOutcome& profiled = suite.Outcomes[suite.Cases.size() + 3 * Adapters().size() + 2];
    if (!profiled.Samples.empty()) {
        uint16_t psp = static_cast<uint16_t>(profiled.Number("psp"));
        std::map<int, int> counts;
        for (const auto& [ip, cs] : profiled.Samples)
            ++counts[cs == psp ? ip : -1];
        Figure("figure profile_samples_%s %zu first_key_wait_ms=%.1f\n", Adapters()[0].Machine.c_str(),
               profiled.Samples.size(), profiled.Number("first_key_wait") / 1193.182);
        for (const auto& [ip, count] : counts)
            if (ip < 0)
                Figure("profile outside %d\n", count);
            else
                Figure("profile %04x %d\n", ip, count);
    }
    if (const char* path = std::getenv("KALDRO_DOS_FIGURES"))
        std::ofstream(path, std::ios::binary) << FigureText;
}

void RemoveRuns()
{
    if (TheSuite)
        RemoveRunFolders(TheSuite->Outcomes);
}
