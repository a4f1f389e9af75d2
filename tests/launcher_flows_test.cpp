// Every way through the launcher: each game it can run, with the exact command
// tail and the machine given back, and every path that does not run a game.
#include <sys/stat.h>
#include <algorithm>
#include <set>
#include <filesystem>
#include <fstream>
#include "launcher/launcher.h"
#include "screen/font.h"
#include "launcher_test.h"
#include "system/pc.h"

using Keys = std::vector<uint16_t>;

namespace {

// A key list is one user's typing from start to finish. Lists are joined with +, so a path through
// several menus reads as one sum of steps.
const Keys Enter = {Key::Enter};
const Keys Esc = {Key::Esc};

// Submenus: the column of their buttons and the screen rows, Quit last.
struct MenuPlace {
    // Matched as a piece of the title row, so the spaces at both ends belong to it and keep a
    // longer title with the same words from matching.
    std::string Title;
    int TitleRow, Column;
    // The position in this list is the button's index, the number CurrentIn gives back and the
    // cases below expect. With {10, 12, 14, 17}, a current button on row 14 is index 2 and Quit is
    // index 3.
    std::vector<int> Rows;
};
const MenuPlace WingMenu = {" WING COMMANDER ", 8, 26, {10, 12, 14, 17}};
const MenuPlace KeenMenu = {" COMMANDER KEEN 4-6 ", 8, 26, {10, 12, 14, 17}};
const MenuPlace WolfMenu = {" WOLFENSTEIN 3D ", 6, 26, {8, 10, 12, 14, 16, 18, 21}};
const MenuPlace DoomMenu = {" DOOM 1-2 ", 9, 26, {11, 13, 16}};
const MenuPlace EpisodeMenu = {" DOOM 1 ", 9, 25, {11, 13, 15, 18}};
// Computed from the fixture's helpers during static initialisation, unlike the submenus, whose
// rows are written out. A change to the main menu's layout therefore reaches the tests through
// those helpers.
const MenuPlace MainMenuPlace = {" Главно меню ", MainMenuTitleRow(), 10, MainMenuButtonRows()};
const std::vector<int> LevelButtons = {17, 17};

// Judges by the title row alone, across all 80 columns. A menu whose title is covered by another
// window counts as not shown, even if some of its buttons can still be seen.
bool Shows(const std::vector<uint8_t>& screen, const MenuPlace& menu)
{
    std::string row = TextIn(screen, menu.TitleRow, 1, 80);
    return row.find(menu.Title) != std::string::npos;
}

// Which button of `menu` is current, or -1 when the menu is not on screen.
int CurrentIn(const std::vector<uint8_t>& screen, const MenuPlace& menu)
{
    // The title test comes first because the rows and column mean something only while this menu
    // is up; another window could have a highlighted cell in the same place.
    return Shows(screen, menu) ? Highlighted(screen, menu.Column, menu.Rows) : -1;
}

// Finds the current button of the level dialog by its left marker, character 0x10 (►), at column
// 26 for OK and column 46 for Cancel, both on row 17. It gives 0 for OK, 1 for Cancel and -1 if
// neither is marked. CharIn and AttrIn take the column before the row, while TextIn takes the row
// first.
int CurrentLevelButton(const std::vector<uint8_t>& screen)
{
    if (CharIn(screen, 26, 17) == 0x10)
        return 0;
    return CharIn(screen, 46, 17) == 0x10 ? 1 : -1;
}

// Returns the six cells of the level field with its brackets, such as "[ 7  ]". The digits sit in
// columns 40 and 41, aligned left, so a single digit leaves a blank after it.
std::string LevelField(const std::vector<uint8_t>& screen)
{
    return TextIn(screen, 14, 38, 43);
}

}  // namespace

// The tests share one pattern. Run plays a key list and gives 0 when the launcher ended, or -2
// when the keys ran out while it was still waiting. Moments holds a snapshot for each wait:
// Moments[0] is before the first key and Moments[n] after n keys, so after a -2 the last one shows
// where the user stands.
class LauncherFlows : public LauncherTest {};

// One path that ends in a running game. Tested is the file the launcher opens to see whether the
// game is there, and Run is the program it then executes. They differ for Down Rider, which is
// looked for as DR.COM and run as DR.EXE.
struct GameCase {
    const char* Name;
    Keys Pressed;
    // Tail is the bare text, without the count byte before it and the carriage return after it. A
    // leading space is part of it where the launcher puts one.
    std::string Tested, Run, Tail;
};

static std::vector<GameCase> GameCases()
{
    const Keys space = {Key::Space};
    const Keys prince = ChooseGame("Prince Of Persia 1"), wing = ChooseGame("Wing Commander 1-2"),
               keen = ChooseGame("Commander Keen 4-6"), wolf = ChooseGame("Wolfenstein 3D"),
               spear = ChooseGame("Spear Of Destiny"), rider = ChooseGame("Down Rider"), doom = ChooseGame("Doom 1-2");
    const Keys doom1 = ChooseIn("Doom 1-2", "Doom 1");
    return {
        {"Prince Of Persia", prince + space, "PRINCE.EXE", "PRINCE.EXE", "ZULBRAN"},
        {"Prince Of Persia, Esc in the key list", prince + Esc, "PRINCE.EXE", "PRINCE.EXE", "ZULBRAN"},
        {"Wing Commander 1", wing + ChooseIn("Wing Commander 1-2", "Wing Commander 1"), "WC.EXE", "WC.EXE", "Pelmor -k"},
        {"Wing Commander 1 SO", wing + ChooseIn("Wing Commander 1-2", "Wing Commander 1 SO"), "SO.EXE", "SO.EXE", "Pelmor -k"},
        {"Wing Commander 2", wing + ChooseIn("Wing Commander 1-2", "Wing Commander 2"), "WC2.EXE", "WC2.EXE", "Pelmor -k"},
        {"Keen 4 level 18", keen + ChooseIn("Commander Keen 4-6", "Commander Keen 4") + Digits("18") + Enter, "KEEN4.EXE", "KEEN4.EXE", " /TEDLEVEL 18"},
        {"Keen 5 level 7", keen + ChooseIn("Commander Keen 4-6", "Commander Keen 5") + Digits("7") + Enter, "KEEN5.EXE", "KEEN5.EXE", " /TEDLEVEL 7"},
        {"Keen 6 level 18", keen + ChooseIn("Commander Keen 4-6", "Commander Keen 6") + Digits("18") + Enter, "KEEN6.EXE", "KEEN6.EXE", " /TEDLEVEL 18"},
        {"Wolfenstein episode 1 level 1", wolf + ChooseIn("Wolfenstein 3D", "Escape From Wolfenstein") + Digits("1") + Enter, "WOLF6E.EXE", "WOLF6E.EXE", " /TEDLEVEL 0"},
        {"Wolfenstein episode 3 level 05", wolf + ChooseIn("Wolfenstein 3D", "Die, Fuhrer, Die!") + Digits("05") + Enter, "WOLF6E.EXE", "WOLF6E.EXE", " /TEDLEVEL 24"},
        {"Wolfenstein episode 6 level 10", wolf + ChooseIn("Wolfenstein 3D", "Confrontation") + Digits("10") + Enter, "WOLF6E.EXE", "WOLF6E.EXE", " /TEDLEVEL 59"},
        {"Spear level 1", spear + Digits("1") + Enter, "WOLF.EXE", "WOLF.EXE", " /TEDLEVEL 0"},
        {"Spear level 21", spear + Digits("21") + Enter, "WOLF.EXE", "WOLF.EXE", " /TEDLEVEL 20"},
        {"Down Rider level 1", rider + Digits("1") + Enter, "DR.COM", "DR.EXE", " 0"},
        {"Down Rider level 12", rider + Digits("12") + Enter, "DR.COM", "DR.EXE", " 11"},
        {"Doom 1 episode 1 level 1", doom + doom1 + ChooseIn("Doom 1", "Knee - Deep in the Dead") + Digits("1") + Enter + space, "DOOM.EXE", "DOOM.EXE", " -DEVPARM -WARP 1 1"},
        {"Doom 1 episode 3 level 9", doom + doom1 + ChooseIn("Doom 1", "Inferno") + Digits("9") + Enter + space, "DOOM.EXE", "DOOM.EXE", " -DEVPARM -WARP 3 9"},
        {"Doom 2 level 32", doom + ChooseIn("Doom 1-2", "Doom 2") + Digits("32") + Enter + Esc, "DOOM2.EXE", "DOOM2.EXE", " -DEVPARM -WARP 32"},
        {"Doom 2 level 1, reached with Up", UpsTo(GameIndex("Doom 1-2")) + Enter + ChooseIn("Doom 1-2", "Doom 2") + Digits("1") + Enter + space, "DOOM2.EXE", "DOOM2.EXE", " -DEVPARM -WARP 1"},
    };
}

TEST_F(LauncherFlows, EveryGameRunsWithItsCommandTail)
{
    for (const GameCase& c : GameCases()) {
        if (LeftOut(c.Pressed, c.Name))
            continue;
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Run(c.Pressed), 0);
        ASSERT_EQ(pc.Executions.size(), 1u);
        const ExecRequest& exec = pc.Executions[0];
        EXPECT_EQ(exec.Program, c.Run);
        EXPECT_EQ(exec.TailText, c.Tail);
        ASSERT_EQ(exec.Tail.size(), c.Tail.size() + 2);
        EXPECT_EQ(exec.Tail.front(), c.Tail.size());
        EXPECT_EQ(exec.Tail.back(), 0x0D);
        ASSERT_FALSE(pc.FilesOpened.empty());
        EXPECT_EQ(pc.FilesOpened.back(), std::make_pair(c.Tested, uint8_t{0}));  // read-only
        // The machine as the launcher found it.
        EXPECT_EQ(exec.Screen, ScreenBefore);
        EXPECT_TRUE(exec.RomFont);
        EXPECT_EQ(exec.CursorStart, 6);
        EXPECT_EQ(exec.CursorEnd, 7);
        EXPECT_TRUE(exec.Blinking);
        EXPECT_EQ(exec.EnvironmentSeg, 0);  // a copy of the launcher's own
        EXPECT_EQ(exec.Vectors, VectorsBefore);
        ASSERT_EQ(AtExecutions.size(), 1u);
        EXPECT_EQ(AtExecutions[0].ConsoleAttr, 7);
        EXPECT_EQ(AtExecutions[0].Heap, 0) << "MainMenu and every window released";
        EXPECT_EQ(AtExecutions[0].WindowCount, 0);
        // Afterwards the vectors are given back as they were found (which
        // also needs the run-time's own swapped back after the game), and
        // nothing more was written.
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(pc.Vector(static_cast<uint8_t>(v)), VectorsBefore[v]) << v;
        EXPECT_EQ(pc.ScreenCells(), ScreenBefore);
    }
}

// Every choice of the test table, reached by its captions: the file it tests,
// the program it runs and the command tail the table writes out, at level 1
// and at the last level, after the level beyond the last was refused. A wrong
// tail, program or range in the launcher's games table fails here.
TEST_F(LauncherFlows, EveryChoiceOfTheTableRunsWithItsWrittenTail)
{
    for (const TestChoice& choice : TestChoices) {
        std::string name;
        for (const std::string& caption : choice.Path)
            name += (name.empty() ? "" : " / ") + caption;
        const Keys toChoice = KeysTo(choice.Path);
        if (LeftOut(toChoice, name))
            continue;
        SCOPED_TRACE(name);
        const Keys note = choice.Note ? Keys{Key::Space} : Keys{};
        const std::string last = std::to_string(choice.Levels), beyond = std::to_string(choice.Levels + 1);
        std::vector<std::pair<Keys, std::string>> tries;  // the keys after the choice, and the tail they give
        if (choice.Levels == 0)
            tries = {{note, choice.TailAtFirst}};
        else
            tries = {{Digits("1") + Enter + note, choice.TailAtFirst},
                     {Digits(beyond) + Enter + Digits(last) + Enter + note, choice.TailAtLast}};
        for (const auto& [typed, tail] : tries) {
            ASSERT_EQ(Run(toChoice + typed), 0);
            ASSERT_EQ(pc.Executions.size(), 1u);
            EXPECT_EQ(pc.Executions[0].Program, choice.Program);
            EXPECT_EQ(pc.Executions[0].TailText, tail);
            ASSERT_FALSE(pc.FilesOpened.empty());
            EXPECT_EQ(pc.FilesOpened.back(), std::make_pair(choice.Tested, uint8_t{0}));
        }
        if (choice.Levels > 0) {
            const auto& dialog = Moments.at(toChoice.size()).Screen;
            EXPECT_NE(TextIn(dialog, 8, 1, 80).find(choice.LevelTitle), std::string::npos) << TextIn(dialog, 8, 1, 80);
            EXPECT_NE(TextIn(dialog, 11, 1, 80).find("(1.." + last + "):"), std::string::npos) << TextIn(dialog, 11, 1, 80);
        }
    }
}

// The test table's parts agree: every game has its choices, every choice is
// a game's, and the tails the fuzzer allows are the choices' tails.
TEST(TestTable, ChoicesCoverEveryGameAndTheRunsTheFuzzerAllows)
{
    std::set<std::string> games, chosen, programs;
    for (const TestGame& game : TestGames)
        games.insert(game.Caption);
    const auto allowed = AllowedRuns();
    for (const TestChoice& choice : TestChoices) {
        ASSERT_FALSE(choice.Path.empty());
        EXPECT_TRUE(games.count(choice.Path[0])) << choice.Path[0];
        chosen.insert(choice.Path[0]);
        programs.insert(choice.Program);
        for (const std::string& tail : {choice.TailAtFirst, choice.TailAtLast})
            EXPECT_TRUE(allowed.count({choice.Program, tail})) << choice.Program << " \"" << tail << "\"";
    }
    EXPECT_EQ(chosen, games) << "a game of the table without its choices";
    for (const auto& [program, tail] : allowed)
        EXPECT_TRUE(programs.count(program)) << program << " is run by no choice";
}

TEST_F(LauncherFlows, FileControlBlocksAreParsedFromTheTail)
{
    const Keys toPrince = ChooseGame("Prince Of Persia 1"),
               toWing = KeysTo({"Wing Commander 1-2", "Wing Commander 1"});
    if (LeftOut(toPrince + toWing, "Prince Of Persia and Wing Commander 1"))
        GTEST_SKIP();
    ASSERT_EQ(Run(toPrince + Enter), 0);
    const ExecRequest& prince = pc.Executions.at(0);
    EXPECT_EQ(std::string(prince.Fcb1.begin(), prince.Fcb1.begin() + 12), std::string("\0ZULBRAN    ", 12));
    EXPECT_EQ(std::string(prince.Fcb2.begin(), prince.Fcb2.begin() + 12), std::string("\0           ", 12));
    ASSERT_EQ(Run(toWing), 0);
    const ExecRequest& wing = pc.Executions.at(0);
    EXPECT_EQ(std::string(wing.Fcb1.begin(), wing.Fcb1.begin() + 12), std::string("\0PELMOR     ", 12));
    EXPECT_EQ(std::string(wing.Fcb2.begin(), wing.Fcb2.begin() + 12), std::string("\0-K         ", 12));
}

// One path to a game whose file is absent. ToTest stops at the key that sets off the file test, so
// the screen after its last key is the message box, and one more key closes it.
struct MissingCase {
    const char* Name;
    Keys ToTest;  // the keys that lead to the executable test
    std::string Missing;
    const MenuPlace* Back;  // where the user lands after OK
    int Current;            // with this button current
};

static std::vector<MissingCase> MissingCases()
{
    const std::string wing = "Wing Commander 1-2", keen = "Commander Keen 4-6", doom = "Doom 1-2";
    return {
        {"Prince Of Persia", ChooseGame("Prince Of Persia 1"), "PRINCE.EXE", &MainMenuPlace, GameIndex("Prince Of Persia 1")},
        {"Wing Commander 1", KeysTo({wing, "Wing Commander 1"}), "WC.EXE", &WingMenu, 0},
        {"Wing Commander 1 SO", KeysTo({wing, "Wing Commander 1 SO"}), "SO.EXE", &WingMenu, 1},
        {"Wing Commander 2", KeysTo({wing, "Wing Commander 2"}), "WC2.EXE", &WingMenu, 2},
        {"Keen 4", KeysTo({keen, "Commander Keen 4"}), "KEEN4.EXE", &KeenMenu, 0},
        {"Keen 5", KeysTo({keen, "Commander Keen 5"}), "KEEN5.EXE", &KeenMenu, 1},
        {"Keen 6", KeysTo({keen, "Commander Keen 6"}), "KEEN6.EXE", &KeenMenu, 2},
        {"Wolfenstein", ChooseGame("Wolfenstein 3D"), "WOLF6E.EXE", &MainMenuPlace, GameIndex("Wolfenstein 3D")},
        {"Spear Of Destiny", ChooseGame("Spear Of Destiny"), "WOLF.EXE", &MainMenuPlace, GameIndex("Spear Of Destiny")},
        {"Down Rider", ChooseGame("Down Rider"), "DR.COM", &MainMenuPlace, GameIndex("Down Rider")},
        {"Doom 1", KeysTo({doom, "Doom 1"}), "DOOM.EXE", &DoomMenu, 0},
        {"Doom 2", KeysTo({doom, "Doom 2"}), "DOOM2.EXE", &DoomMenu, 1},
    };
}

TEST_F(LauncherFlows, MissingExecutablesAreReportedAndLeadBack)
{
    for (const MissingCase& c : MissingCases()) {
        if (LeftOut(c.ToTest, c.Name))
            continue;
        SCOPED_TRACE(c.Name);
        RemoveGame(c.Missing);
        for (const Keys& ok : {Enter, Esc}) {
            ASSERT_EQ(Run(c.ToTest + ok), -2);
            ASSERT_EQ(Moments.size(), c.ToTest.size() + 2);
            const auto& box = Moments[c.ToTest.size()].Screen;
            std::string text = "Не мога да намеря " + c.Missing;
            int length = static_cast<int>(18 + c.Missing.size());
            int column = 15 + 26 - length / 2 - 1 + length % 2;  // centred in the interior's 52 columns
            EXPECT_EQ(TextIn(box, 12, column, column + length - 1), text);
            EXPECT_EQ(AttrIn(box, column, 12), 0x4E);
            EXPECT_EQ(TextIn(box, 9, 14, 66).substr(0, 3), "╔");
            EXPECT_NE(TextIn(box, 9, 14, 66).find(" Информация "), std::string::npos);
            for (int at : {14, 40, 66})
                EXPECT_EQ(AttrIn(box, at, 9), 0x4F) << at;
            EXPECT_EQ(AttrIn(box, 20, 14), 0x4F);  // the interior
            // The OK button in its fixed colours, current, with its shadow.
            EXPECT_EQ(TextIn(box, 15, 35, 44), "►   OK   ◄");
            EXPECT_EQ(AttrIn(box, 36, 15), 0xF1);
            EXPECT_EQ(CharIn(box, 45, 15), 0xDC);
            EXPECT_EQ(AttrIn(box, 45, 15), 0x40);
            EXPECT_EQ(CharIn(box, 40, 16), 0xDF);
            EXPECT_EQ(AttrIn(box, 12, 12), 0x88);  // the box's shadow
            const auto& after = Moments.back().Screen;
            EXPECT_EQ(CurrentIn(after, *c.Back), c.Current);
            EXPECT_EQ(pc.Executions.size(), 0u);
            // The box gave back the screen it covered.
            EXPECT_EQ(TextIn(after, 12, 15, 65), TextIn(Moments[c.ToTest.size() - 1].Screen, 12, 15, 65));
        }
        std::ofstream(Folder + "/" + c.Missing) << "back";
    }
    // A missing WOLF6E.EXE never shows the episode submenu.
    if (LeftOut(ChooseGame("Wolfenstein 3D"), "Wolfenstein's episodes"))
        return;
    RemoveGame("WOLF6E.EXE");
    Run(ChooseGame("Wolfenstein 3D") + Enter);
    for (const Moment& m : Moments)
        EXPECT_FALSE(Shows(m.Screen, WolfMenu));
}

TEST_F(LauncherFlows, ADirectoryOfThatNameCountsAsMissing)
{
    const Keys toWing = KeysTo({"Wing Commander 1-2", "Wing Commander 1"});
    if (LeftOut(toWing, "Wing Commander 1"))
        GTEST_SKIP();
    RemoveGame("WC.EXE");
    std::filesystem::create_directory(Folder + "/WC.EXE");
    ASSERT_EQ(Run(toWing), -2);
    EXPECT_NE(TextIn(Moments.back().Screen, 12, 15, 65).find("Не мога да намеря WC.EXE"), std::string::npos);
}

TEST_F(LauncherFlows, AReadOnlyExecutableStillRuns)
{
    const Keys toKeen5 = KeysTo({"Commander Keen 4-6", "Commander Keen 5"});
    if (LeftOut(toKeen5, "Keen 5"))
        GTEST_SKIP();
    chmod((Folder + "/KEEN5.EXE").c_str(), 0444);
    ASSERT_EQ(Run(toKeen5 + Digits("7") + Enter), 0);
    ASSERT_EQ(pc.Executions.size(), 1u);
    EXPECT_EQ(pc.Executions[0].TailText, " /TEDLEVEL 7");
}

// One path that turns back before a game is run. Back and Current name the menu and the button the
// user must find after the last key.
struct BackCase {
    const char* Name;
    Keys Pressed;
    const MenuPlace* Back;
    int Current;
};

static std::vector<BackCase> BackCases()
{
    const Keys cancel = {Key::Right, Key::Enter};
    const Keys quitUp = {Key::Up, Key::Enter};
    const std::string wing = "Wing Commander 1-2", keen = "Commander Keen 4-6", wolf = "Wolfenstein 3D",
                      spear = "Spear Of Destiny", rider = "Down Rider", doom = "Doom 1-2";
    return {
        {"Esc in the Wing Commander submenu", ChooseGame(wing) + Esc, &MainMenuPlace, GameIndex(wing)},
        {"Quit in the Wing Commander submenu", KeysTo({wing, "Quit"}), &MainMenuPlace, GameIndex(wing)},
        {"Esc in the Keen submenu", ChooseGame(keen) + Esc, &MainMenuPlace, GameIndex(keen)},
        {"Quit in the Keen submenu", ChooseGame(keen) + quitUp, &MainMenuPlace, GameIndex(keen)},
        {"Esc in the Wolfenstein submenu", ChooseGame(wolf) + Esc, &MainMenuPlace, GameIndex(wolf)},
        {"Quit in the Wolfenstein submenu", ChooseGame(wolf) + quitUp, &MainMenuPlace, GameIndex(wolf)},
        {"Esc in the Doom submenu", ChooseGame(doom) + Esc, &MainMenuPlace, GameIndex(doom)},
        {"Quit in the Doom submenu", ChooseGame(doom) + quitUp, &MainMenuPlace, GameIndex(doom)},
        {"Esc in the Doom 1 episodes", KeysTo({doom, "Doom 1"}) + Esc, &DoomMenu, 0},
        {"Quit in the Doom 1 episodes", KeysTo({doom, "Doom 1"}) + quitUp, &DoomMenu, 0},
        {"Cancel in the Keen 5 level dialog", KeysTo({keen, "Commander Keen 5"}) + cancel, &KeenMenu, 1},
        {"Esc in the Keen 6 level dialog", KeysTo({keen, "Commander Keen 6"}) + Esc, &KeenMenu, 2},
        {"Esc in the Wolfenstein level dialog", KeysTo({wolf, "Trail Of The Madman"}) + Esc, &WolfMenu, 4},
        {"Cancel in the Spear level dialog", ChooseGame(spear) + cancel, &MainMenuPlace, GameIndex(spear)},
        {"Esc in the Down Rider level dialog", ChooseGame(rider) + Esc, &MainMenuPlace, GameIndex(rider)},
        {"Cancel in the Doom 1 level dialog", KeysTo({doom, "Doom 1", "The Shores of Hell"}) + cancel, &EpisodeMenu, 1},
        {"Esc in the Doom 2 level dialog", KeysTo({doom, "Doom 2"}) + Esc, &DoomMenu, 1},
        {"A submenu starts afresh when its game is chosen again", ChooseGame(wing) + Keys{Key::Down} + Esc + Enter, &WingMenu, 0},
        {"The episodes start afresh when Doom 1 is chosen again", KeysTo({doom, "Doom 1"}) + Keys{Key::Down} + Esc + Enter, &EpisodeMenu, 0},
    };
}

TEST_F(LauncherFlows, BackingOutReturnsWithTheSameButtonCurrent)
{
    for (const BackCase& c : BackCases()) {
        if (LeftOut(c.Pressed, c.Name))
            continue;
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Run(c.Pressed), -2);
        EXPECT_EQ(CurrentIn(Moments.back().Screen, *c.Back), c.Current);
        EXPECT_TRUE(pc.Executions.empty());
    }
}

TEST_F(LauncherFlows, RefusedLevelsClearTheFieldAndStartOverOnOk)
{
    const Keys keen5 = KeysTo({"Commander Keen 4-6", "Commander Keen 5"});
    if (LeftOut(keen5, "Keen 5's level dialog"))
        GTEST_SKIP();
    struct Case {
        const char* Name;
        Keys Typed;
        std::string Field;  // the field after typing, before Enter
    } cases[] = {
        {"14 is beyond Keen 5", Digits("14"), "[ 14 ]"},
        {"a lone 0", Digits("0"), "[ 0  ]"},
        {"two zeros", Digits("00"), "[ 00 ]"},
        {"no digit", {}, "[    ]"},
        {"4, Backspace, Backspace", Digits("4") + Keys{Key::Backspace, Key::Backspace}, "[    ]"},
        {"letters and arrows change nothing", Keys{Key::Char('a'), Key::Left, Key::Right, Key::F1, Key::Home}, "[    ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Keys keys = keen5 + c.Typed;
        ASSERT_EQ(Run(keys + Enter), -2);
        EXPECT_EQ(LevelField(Moments[keys.size()].Screen), c.Field);
        const auto& after = Moments.back().Screen;
        EXPECT_EQ(LevelField(after), "[    ]");
        EXPECT_EQ(CurrentLevelButton(after), 0);
        EXPECT_TRUE(pc.Executions.empty());
    }
}

TEST_F(LauncherFlows, LevelFieldEditing)
{
    const Keys keen4 = KeysTo({"Commander Keen 4-6", "Commander Keen 4"});
    const Keys keen5 = KeysTo({"Commander Keen 4-6", "Commander Keen 5"});
    if (LeftOut(keen4, "Keen's level dialogs"))
        GTEST_SKIP();
    ASSERT_EQ(Run(keen4 + Digits("123")), -2);
    EXPECT_EQ(LevelField(Moments.back().Screen), "[ 12 ]");
    EXPECT_EQ(AttrIn(Moments.back().Screen, 40, 14), 0x07);
    // The prompt names the range; the title is the caller's.
    EXPECT_EQ(TextIn(Moments.back().Screen, 11, 26, 58), "Въведете номера на нивото(1..18):");
    EXPECT_NE(TextIn(Moments.back().Screen, 8, 16, 66).find(" COMMANDER KEEN 4 "), std::string::npos);
    // Digits stay while the user moves between the buttons; Space presses.
    ASSERT_EQ(Run(keen4 + Digits("9") + Keys{Key::Right, Key::Left, Key::Space}), 0);
    EXPECT_EQ(pc.Executions.at(0).TailText, " /TEDLEVEL 9");
    // After a refusal the next try is taken.
    ASSERT_EQ(Run(keen5 + Digits("14") + Enter + Digits("13") + Enter), 0);
    EXPECT_EQ(pc.Executions.at(0).TailText, " /TEDLEVEL 13");
    // Backspace on an empty field does nothing; a digit after it goes in.
    ASSERT_EQ(Run(keen4 + Keys{Key::Backspace} + Digits("5") + Enter), 0);
    EXPECT_EQ(pc.Executions.at(0).TailText, " /TEDLEVEL 5");
}

TEST_F(LauncherFlows, DoomShowsTheScreenshotNoteBeforeEitherGame)
{
    struct Case {
        const char* Name;
        Keys ToNote;
    } cases[] = {{"Doom 1", KeysTo({"Doom 1-2", "Doom 1", "Knee - Deep in the Dead"}) + Digits("4") + Enter},
                 {"Doom 2", KeysTo({"Doom 1-2", "Doom 2"}) + Digits("4") + Enter}};
    for (const Case& c : cases) {
        if (LeftOut(c.ToNote, c.Name))
            continue;
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Run(c.ToNote), -2);
        const auto& note = Moments.back().Screen;
        EXPECT_NE(TextIn(note, 10, 12, 70).find(" DOOM "), std::string::npos);
        EXPECT_EQ(TextIn(note, 12, 13, 69), "     Когато играта започне по всяко време може да        ");
        EXPECT_EQ(TextIn(note, 13, 13, 69), "   натиснете F1 и екранът ще бъде записан в PCX файл     ");
        EXPECT_EQ(AttrIn(note, 18, 12), 0x9E);
        EXPECT_TRUE(pc.Executions.empty());
    }
}

TEST_F(LauncherFlows, PrinceShowsItsKeyList)
{
    const Keys toPrince = ChooseGame("Prince Of Persia 1");
    if (LeftOut(toPrince, "Prince Of Persia's key list"))
        GTEST_SKIP();
    ASSERT_EQ(Run(toPrince), -2);
    const auto& keys = Moments.back().Screen;
    EXPECT_EQ(TextIn(keys, 8, 21, 49), "            Специални клавиши");
    EXPECT_EQ(TextIn(keys, 10, 21, 55), "     Shift+T  -  Допълнителен живот");
    EXPECT_EQ(TextIn(keys, 16, 21, 55), "           +  -  Увеличава времето ");
    EXPECT_EQ(AttrIn(keys, 26, 10), 0x9E);
    EXPECT_EQ(AttrIn(keys, 40, 10), 0x9F);
}

TEST_F(LauncherFlows, QuitAndEscEndWithTheFarewellLine)
{
    for (const Keys& keys : {ChooseGame("Quit"), Esc, Keys{Key::Up, Key::Enter}}) {
        ASSERT_EQ(Run(keys), 0);
        auto screen = pc.ScreenCells();
        // Row 4 was the cursor's: one line end, then the farewell from column 20.
        EXPECT_EQ(TextIn(screen, 5, 1, 80), std::string(19, ' ') + "Thank you for using KALDRO by The Zorvathel" +
                                                std::string(18, ' '));
        for (int column = 20; column <= 62; ++column)
            EXPECT_EQ(AttrIn(screen, column, 5), 0x0E);
        EXPECT_EQ(pc.CursorRow(), 6);
        EXPECT_EQ(pc.CursorColumn(), 1);
        EXPECT_EQ(AttrIn(screen, 1, 6), 0x07);
        for (int row : {1, 2, 3, 4, 6, 25})
            EXPECT_EQ(TextIn(screen, row, 1, 80), TextIn(ScreenBefore, row, 1, 80));
        EXPECT_TRUE(pc.RomFontActive());
        EXPECT_TRUE(pc.Blinking);
        EXPECT_EQ(pc.CursorStart(), 6);
        EXPECT_EQ(HeapUsed(), 0);
        EXPECT_TRUE(pc.Executions.empty());
    }
}

// Every way out gives back the vectors the launcher found: DOS frees the
// program, so none may still point into it.
TEST_F(LauncherFlows, EveryWayOutGivesBackTheVectorsFoundAtStartUp)
{
    struct Case {
        const char* Name;
        Keys Pressed;
        uint16_t Refusal;  // what DOS answers the load-and-execute call
        size_t Executions;
    } cases[] = {{"Quit", ChooseGame("Quit"), 0, 0},
                 {"Esc", Esc, 0, 0},
                 {"after the game", KeysTo({"Commander Keen 4-6", "Commander Keen 5"}) + Digits("7") + Enter, 0, 1},
                 {"a refused execution", KeysTo({"Wing Commander 1-2", "Wing Commander 1"}), 8, 1}};
    // A game may also end with vectors still pointing into itself: the
    // divide error, Ctrl-Break, DOS and the coprocessor's.
    auto hookAndLeave = [this] {
        for (uint8_t v : {0x00, 0x1B, 0x21, 0x75}) {
            Registers r{};
            r.AH = 0x25;
            r.AL = v;
            r.DS = 0x3456;
            r.DX = v;
            pc.Interrupt(0x21, r);
        }
    };
    for (const Case& c : cases) {
        if (LeftOut(c.Pressed, c.Name))
            continue;
        for (bool gameHooks : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (gameHooks ? ", a game that hooks vectors" : ""));
            ExecError = c.Refusal;
            GameDoes = gameHooks ? std::function<void()>(hookAndLeave) : nullptr;
            ASSERT_EQ(Run(c.Pressed), 0);
            EXPECT_EQ(pc.Executions.size(), c.Executions);
            std::string changed;
            for (int v = 0; v < 256; ++v)
                if (pc.Vector(static_cast<uint8_t>(v)) != VectorsBefore[v])
                    changed.append(1, ' ').append(std::to_string(v));
            EXPECT_EQ(changed, "") << "vectors not given back";
        }
    }
    GameDoes = nullptr;
}

TEST_F(LauncherFlows, ARefusedExecutionIsReportedWhereTheCursorWas)
{
    const Keys toRider = ChooseGame("Down Rider"), toWing = KeysTo({"Wing Commander 1-2", "Wing Commander 1"});
    if (LeftOut(toRider + toWing, "Down Rider and Wing Commander 1 refused"))
        GTEST_SKIP();
    RemoveGame("DR.EXE");  // tested for as DR.COM, run as DR.EXE
    ASSERT_EQ(Run(toRider + Digits("1") + Enter), 0);
    ASSERT_EQ(pc.Executions.size(), 1u);
    auto screen = pc.ScreenCells();
    EXPECT_EQ(TextIn(screen, 4, 1, 23), " Error executing DR.EXE");
    EXPECT_EQ(AttrIn(screen, 2, 4), 0x07);
    EXPECT_EQ(pc.CursorRow(), 5);
    EXPECT_EQ(pc.CursorColumn(), 1);
    ExecError = 8;  // not enough memory: the same message
    ASSERT_EQ(Run(toWing), 0);
    EXPECT_EQ(TextIn(pc.ScreenCells(), 4, 1, 23), " Error executing WC.EXE");
}

TEST_F(LauncherFlows, CtrlBreakInTheMenusHasNoEffect)
{
    // The BIOS puts a zero word in the keyboard buffer for Ctrl-Break. One arrives before and one
    // after a real key; if either counted as a choice, Esc would not lead straight to the
    // farewell.
    ASSERT_EQ(Run(Keys{0x0000, Key::Down, 0x0000} + Esc), 0);
    EXPECT_NE(TextIn(pc.ScreenCells(), 5, 1, 80).find("Thank you"), std::string::npos);
}

TEST_F(LauncherFlows, ColourSchemesFollowTheAdapter)
{
    const Keys toDialog = ChooseGame("Spear Of Destiny");  // the Spear level dialog, a shadowed window
    if (LeftOut(toDialog, "Spear Of Destiny's level dialog"))
        GTEST_SKIP();
    struct Case {
        Adapter Card;
        uint8_t Button, Selected, Interior, Shadow;
    } cases[] = {{Adapter::Vga, 0x70, 0xF1, 0x9F, 0x88}, {Adapter::Ega, 0x70, 0xF1, 0x9F, 0x88},
                 {Adapter::Cga, 0x20, 0x2F, 0x7F, 0}, {Adapter::Mda, 0x20, 0x2F, 0x7F, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Card));
        ASSERT_EQ(Run(toDialog, c.Card), -2);
        const auto& menu = Moments[0].Screen;
        EXPECT_EQ(AttrIn(menu, 11, MainMenuRows[1]), c.Button);   // Wing Commander's caption
        EXPECT_EQ(AttrIn(menu, 11, MainMenuRows[0]), c.Selected);  // the current button
        EXPECT_EQ(AttrIn(menu, 40, 21), c.Interior);
        // The main-menu window never casts a shadow.
        for (int row = MainMenuTitleRow() + 1; row <= 25; ++row)
            EXPECT_EQ(AttrIn(menu, 4, row), AttrIn(ScreenBefore, 4, row)) << row;
        const auto& dialog = Moments.back().Screen;
        if (c.Shadow)
            EXPECT_EQ(AttrIn(dialog, 14, 12), c.Shadow);
        else
            EXPECT_EQ(AttrIn(dialog, 14, 12), AttrIn(ScreenBefore, 14, 12));
        EXPECT_EQ(Scheme.WindowShadows, c.Shadow != 0);
    }
}

// The rows and the font through the run: an EGA keeps 25 rows with the
// launcher's font in 14 lines, and gets its own 8x14 font back in 25 rows
// after Quit and for the game; a VGA has 16 lines throughout.
TEST_F(LauncherFlows, TwentyFiveRowsAndTheAdaptersOwnFontAtEveryEnd)
{
    struct Case {
        Adapter Card;
        int Height;  // scan lines of the launcher's font and of the built-in one
    } cases[] = {{Adapter::Vga, 16}, {Adapter::Ega, 14}};
    const Keys toKeen5 = KeysTo({"Commander Keen 4-6", "Commander Keen 5"});
    if (LeftOut(toKeen5, "Keen 5 for the game's font"))
        GTEST_SKIP();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Card));
        ASSERT_EQ(Run({}, c.Card), -2);
        EXPECT_FALSE(pc.RomFontActive());
        EXPECT_EQ(pc.CharHeight, c.Height);
        EXPECT_EQ(pc.Rows(), 25);
        ASSERT_EQ(Run(ChooseGame("Quit"), c.Card), 0);
        EXPECT_EQ(pc.FontBlocks[0], FontContent::Rom);
        EXPECT_EQ(pc.FontBlocks[1], FontContent::Rom);
        EXPECT_EQ(pc.CharHeight, c.Height);
        EXPECT_EQ(pc.Rows(), 25);
        ASSERT_EQ(Run(toKeen5 + Digits("7") + Enter, c.Card), 0);
        ASSERT_EQ(pc.Executions.size(), 1u);
        EXPECT_TRUE(pc.Executions[0].RomFont);
        EXPECT_EQ(pc.Executions[0].CharHeight, c.Height);
        EXPECT_EQ(pc.Executions[0].Rows, 25);
    }
}

TEST_F(LauncherFlows, FontBlinkingAndCursorWhileTheMenusRun)
{
    ASSERT_EQ(Run({}), -2);
    EXPECT_FALSE(pc.RomFontActive());
    EXPECT_EQ(std::vector<uint8_t>(pc.FontGlyph(0), pc.FontGlyph(0) + 16),
              std::vector<uint8_t>(ScreenFontLines().begin(), ScreenFontLines().begin() + 16));
    EXPECT_FALSE(pc.Blinking);
    EXPECT_TRUE(pc.CursorHidden());
    // The title window and the main menu with its hints.
    const auto& screen = Moments[0].Screen;
    EXPECT_EQ(TextIn(screen, 2, 12, 70).find("KALDRO by The Zorvathel"), 19u);
    EXPECT_EQ(AttrIn(screen, 31, 2), 0x1E);
    int first = MainMenuRows.front(), quit = MainMenuRows.back();
    std::string current = TextIn(screen, first, 10, 37), hint = TextIn(screen, first, 42, 80);
    EXPECT_EQ(current.rfind("►", 0), 0u) << current;
    EXPECT_NE(current.find(" " + TestGames.at(0).Caption + " "), std::string::npos) << current;
    EXPECT_EQ(hint.rfind(TestGames.at(0).Hint, 0), 0u) << hint;
    EXPECT_EQ(AttrIn(screen, 42, first), 0x9E);
    EXPECT_EQ(TextIn(screen, quit, 42, 56), "Изход от KALDRO");
}

// The smallest heap of the DOS program (its arena).
static const uint16_t DosHeapMinimum = 12816;

// The heap over every flow above, each run on to Quit where it returns to the
// main menu: its high-water mark, and its level each time the main menu is up.
TEST_F(LauncherFlows, HeapStaysUnderItsSizeAndIsBackAtEveryMainMenu)
{
    std::vector<std::pair<Keys, std::string>> flows;  // the keys, and the file taken out for them
    for (const GameCase& c : GameCases())
        flows.push_back({c.Pressed, ""});
    for (const MissingCase& c : MissingCases())
        flows.push_back({c.ToTest + Enter + Esc + Esc + Esc, c.Missing});
    for (const BackCase& c : BackCases())
        flows.push_back({c.Pressed + Esc + Esc + Esc, ""});
    std::erase_if(flows, [](const auto& flow) { return UsesAbsentGame(flow.first); });
    uint16_t highest = 0;
    int mainMenus = 0;
    for (size_t i = 0; i < flows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [keys, missing] = flows[i];
        if (!missing.empty())
            RemoveGame(missing);
        EXPECT_EQ(Run(keys), 0);
        if (!missing.empty())
            std::ofstream(Folder + "/" + missing) << "back";
        highest = std::max(highest, HeapHighWater());
        ASSERT_TRUE(ShowsMainMenu(Moments.at(0).Screen));
        for (const Moment& m : Moments)
            if (ShowsMainMenu(m.Screen)) {
                EXPECT_EQ(m.Heap, Moments[0].Heap);
                ++mainMenus;
            }
    }
    // The host's arena is larger than the DOS program's: every flow must
    // also fit in the smallest heap KALDRO.COM is built with.
    EXPECT_LE(highest, DosHeapMinimum);
    std::printf("Heap high-water mark over %zu flows: %u of %u bytes; the main menu opened %d times "
                "at %u bytes in use\n", flows.size(), highest, HeapSize, mainMenus, Moments[0].Heap);
    RecordProperty("HeapHighWater", highest);
}
