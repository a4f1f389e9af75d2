// Every way through the launcher: each game it can run, with the exact command
// tail and the machine given back, and every path that does not run a game.
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include "launcher/launcher.h"
#include "screen/font.h"
#include "launcher_test.h"
#include "system/pc.h"

using Keys = std::vector<uint16_t>;

namespace {

const Keys Enter = {Key::Enter};
const Keys Esc = {Key::Esc};

// Submenus: the column of their buttons and the screen rows, Quit last.
struct MenuPlace {
    std::string Title;
    int TitleRow, Column;
    std::vector<int> Rows;
};
const MenuPlace WingMenu = {" WING COMMANDER ", 8, 26, {10, 12, 14, 17}};
const MenuPlace KeenMenu = {" COMMANDER KEEN 4-6 ", 8, 26, {10, 12, 14, 17}};
const MenuPlace WolfMenu = {" WOLFENSTEIN 3D ", 6, 26, {8, 10, 12, 14, 16, 18, 21}};
const MenuPlace DoomMenu = {" DOOM 1-2 ", 9, 26, {11, 13, 16}};
const MenuPlace EpisodeMenu = {" DOOM 1 ", 9, 25, {11, 13, 15, 18}};
const MenuPlace MainMenuPlace = {" Главно меню ", MainMenuTitleRow(), 10, MainMenuButtonRows()};
const std::vector<int> LevelButtons = {17, 17};

bool Shows(const std::vector<uint8_t>& screen, const MenuPlace& menu)
{
    std::string row = TextIn(screen, menu.TitleRow, 1, 80);
    return row.find(menu.Title) != std::string::npos;
}

// Which button of `menu` is current, or -1 when the menu is not on screen.
int CurrentIn(const std::vector<uint8_t>& screen, const MenuPlace& menu)
{
    return Shows(screen, menu) ? Highlighted(screen, menu.Column, menu.Rows) : -1;
}

int CurrentLevelButton(const std::vector<uint8_t>& screen)
{
    if (CharIn(screen, 26, 17) == 0x10)
        return 0;
    return CharIn(screen, 46, 17) == 0x10 ? 1 : -1;
}

std::string LevelField(const std::vector<uint8_t>& screen)
{
    return TextIn(screen, 14, 38, 43);
}

}  // namespace

class LauncherFlows : public LauncherTest {};

struct GameCase {
    const char* Name;
    Keys Pressed;
    std::string Tested, Run, Tail;
};

static std::vector<GameCase> GameCases()
{
    const Keys space = {Key::Space};
    return {
        {"Prince Of Persia", MainChoice(0) + space, "PRINCE.EXE", "PRINCE.EXE", "ZULBRAN"},
        {"Prince Of Persia, Esc in the key list", MainChoice(0) + Esc, "PRINCE.EXE", "PRINCE.EXE", "ZULBRAN"},
        {"Wing Commander 1", MainChoice(1) + Enter, "WC.EXE", "WC.EXE", "Pelmor -k"},
        {"Wing Commander 1 SO", MainChoice(1) + MainChoice(1), "SO.EXE", "SO.EXE", "Pelmor -k"},
        {"Wing Commander 2", MainChoice(1) + MainChoice(2), "WC2.EXE", "WC2.EXE", "Pelmor -k"},
        {"Keen 4 level 18", MainChoice(2) + Enter + Digits("18") + Enter, "KEEN4.EXE", "KEEN4.EXE", " /TEDLEVEL 18"},
        {"Keen 5 level 7", MainChoice(2) + MainChoice(1) + Digits("7") + Enter, "KEEN5.EXE", "KEEN5.EXE", " /TEDLEVEL 7"},
        {"Keen 6 level 18", MainChoice(2) + MainChoice(2) + Digits("18") + Enter, "KEEN6.EXE", "KEEN6.EXE", " /TEDLEVEL 18"},
        {"Wolfenstein episode 1 level 1", MainChoice(3) + Enter + Digits("1") + Enter, "WOLF6E.EXE", "WOLF6E.EXE", " /TEDLEVEL 0"},
        {"Wolfenstein episode 3 level 05", MainChoice(3) + MainChoice(2) + Digits("05") + Enter, "WOLF6E.EXE", "WOLF6E.EXE", " /TEDLEVEL 24"},
        {"Wolfenstein episode 6 level 10", MainChoice(3) + MainChoice(5) + Digits("10") + Enter, "WOLF6E.EXE", "WOLF6E.EXE", " /TEDLEVEL 59"},
        {"Spear level 1", MainChoice(4) + Digits("1") + Enter, "WOLF.EXE", "WOLF.EXE", " /TEDLEVEL 0"},
        {"Spear level 21", MainChoice(4) + Digits("21") + Enter, "WOLF.EXE", "WOLF.EXE", " /TEDLEVEL 20"},
        {"Down Rider level 1", MainChoice(5) + Digits("1") + Enter, "DR.COM", "DR.EXE", " 0"},
        {"Down Rider level 12", MainChoice(5) + Digits("12") + Enter, "DR.COM", "DR.EXE", " 11"},
        {"Doom 1 episode 1 level 1", MainChoice(6) + Enter + Enter + Digits("1") + Enter + space, "DOOM.EXE", "DOOM.EXE", " -DEVPARM -WARP 1 1"},
        {"Doom 1 episode 3 level 9", MainChoice(6) + Enter + MainChoice(2) + Digits("9") + Enter + space, "DOOM.EXE", "DOOM.EXE", " -DEVPARM -WARP 3 9"},
        {"Doom 2 level 32", MainChoice(6) + MainChoice(1) + Digits("32") + Enter + Esc, "DOOM2.EXE", "DOOM2.EXE", " -DEVPARM -WARP 32"},
        {"Doom 2 level 1, reached with Up", UpsTo(GameIndex("Doom 1-2")) + Enter + MainChoice(1) + Digits("1") + Enter + space, "DOOM2.EXE", "DOOM2.EXE", " -DEVPARM -WARP 1"},
    };
}

TEST_F(LauncherFlows, EveryGameRunsWithItsCommandTail)
{
    for (const GameCase& c : GameCases()) {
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

TEST_F(LauncherFlows, FileControlBlocksAreParsedFromTheTail)
{
    ASSERT_EQ(Run(MainChoice(0) + Enter), 0);
    const ExecRequest& prince = pc.Executions.at(0);
    EXPECT_EQ(std::string(prince.Fcb1.begin(), prince.Fcb1.begin() + 12), std::string("\0ZULBRAN    ", 12));
    EXPECT_EQ(std::string(prince.Fcb2.begin(), prince.Fcb2.begin() + 12), std::string("\0           ", 12));
    ASSERT_EQ(Run(MainChoice(1) + Enter), 0);
    const ExecRequest& wing = pc.Executions.at(0);
    EXPECT_EQ(std::string(wing.Fcb1.begin(), wing.Fcb1.begin() + 12), std::string("\0PELMOR     ", 12));
    EXPECT_EQ(std::string(wing.Fcb2.begin(), wing.Fcb2.begin() + 12), std::string("\0-K         ", 12));
}

struct MissingCase {
    const char* Name;
    Keys ToTest;  // the keys that lead to the executable test
    std::string Missing;
    const MenuPlace* Back;  // where the user lands after OK
    int Current;            // with this button current
};

static std::vector<MissingCase> MissingCases()
{
    return {
        {"Prince Of Persia", MainChoice(0), "PRINCE.EXE", &MainMenuPlace, 0},
        {"Wing Commander 1", MainChoice(1) + Enter, "WC.EXE", &WingMenu, 0},
        {"Wing Commander 1 SO", MainChoice(1) + MainChoice(1), "SO.EXE", &WingMenu, 1},
        {"Wing Commander 2", MainChoice(1) + MainChoice(2), "WC2.EXE", &WingMenu, 2},
        {"Keen 4", MainChoice(2) + Enter, "KEEN4.EXE", &KeenMenu, 0},
        {"Keen 5", MainChoice(2) + MainChoice(1), "KEEN5.EXE", &KeenMenu, 1},
        {"Keen 6", MainChoice(2) + MainChoice(2), "KEEN6.EXE", &KeenMenu, 2},
        {"Wolfenstein", MainChoice(3), "WOLF6E.EXE", &MainMenuPlace, 3},
        {"Spear Of Destiny", MainChoice(4), "WOLF.EXE", &MainMenuPlace, 4},
        {"Down Rider", MainChoice(5), "DR.COM", &MainMenuPlace, 5},
        {"Doom 1", MainChoice(6) + Enter, "DOOM.EXE", &DoomMenu, 0},
        {"Doom 2", MainChoice(6) + MainChoice(1), "DOOM2.EXE", &DoomMenu, 1},
    };
}

TEST_F(LauncherFlows, MissingExecutablesAreReportedAndLeadBack)
{
    for (const MissingCase& c : MissingCases()) {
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
    RemoveGame("WOLF6E.EXE");
    Run(MainChoice(3) + Enter);
    for (const Moment& m : Moments)
        EXPECT_FALSE(Shows(m.Screen, WolfMenu));
}

TEST_F(LauncherFlows, ADirectoryOfThatNameCountsAsMissing)
{
    RemoveGame("WC.EXE");
    std::filesystem::create_directory(Folder + "/WC.EXE");
    ASSERT_EQ(Run(MainChoice(1) + Enter), -2);
    EXPECT_NE(TextIn(Moments.back().Screen, 12, 15, 65).find("Не мога да намеря WC.EXE"), std::string::npos);
}

TEST_F(LauncherFlows, AReadOnlyExecutableStillRuns)
{
    chmod((Folder + "/KEEN5.EXE").c_str(), 0444);
    ASSERT_EQ(Run(MainChoice(2) + MainChoice(1) + Digits("7") + Enter), 0);
    ASSERT_EQ(pc.Executions.size(), 1u);
    EXPECT_EQ(pc.Executions[0].TailText, " /TEDLEVEL 7");
}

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
    return {
        {"Esc in the Wing Commander submenu", MainChoice(1) + Esc, &MainMenuPlace, 1},
        {"Quit in the Wing Commander submenu", MainChoice(1) + MainChoice(3), &MainMenuPlace, 1},
        {"Esc in the Keen submenu", MainChoice(2) + Esc, &MainMenuPlace, 2},
        {"Quit in the Keen submenu", MainChoice(2) + quitUp, &MainMenuPlace, 2},
        {"Esc in the Wolfenstein submenu", MainChoice(3) + Esc, &MainMenuPlace, 3},
        {"Quit in the Wolfenstein submenu", MainChoice(3) + quitUp, &MainMenuPlace, 3},
        {"Esc in the Doom submenu", MainChoice(6) + Esc, &MainMenuPlace, 6},
        {"Quit in the Doom submenu", MainChoice(6) + quitUp, &MainMenuPlace, 6},
        {"Esc in the Doom 1 episodes", MainChoice(6) + Enter + Esc, &DoomMenu, 0},
        {"Quit in the Doom 1 episodes", MainChoice(6) + Enter + quitUp, &DoomMenu, 0},
        {"Cancel in the Keen 5 level dialog", MainChoice(2) + MainChoice(1) + cancel, &KeenMenu, 1},
        {"Esc in the Keen 6 level dialog", MainChoice(2) + MainChoice(2) + Esc, &KeenMenu, 2},
        {"Esc in the Wolfenstein level dialog", MainChoice(3) + MainChoice(4) + Esc, &WolfMenu, 4},
        {"Cancel in the Spear level dialog", MainChoice(4) + cancel, &MainMenuPlace, 4},
        {"Esc in the Down Rider level dialog", MainChoice(5) + Esc, &MainMenuPlace, 5},
        {"Cancel in the Doom 1 level dialog", MainChoice(6) + Enter + MainChoice(1) + cancel, &EpisodeMenu, 1},
        {"Esc in the Doom 2 level dialog", MainChoice(6) + MainChoice(1) + Esc, &DoomMenu, 1},
        {"A submenu starts afresh when its game is chosen again", MainChoice(1) + Keys{Key::Down} + Esc + Enter, &WingMenu, 0},
        {"The episodes start afresh when Doom 1 is chosen again", MainChoice(6) + Enter + Keys{Key::Down} + Esc + Enter, &EpisodeMenu, 0},
    };
}

TEST_F(LauncherFlows, BackingOutReturnsWithTheSameButtonCurrent)
{
    for (const BackCase& c : BackCases()) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Run(c.Pressed), -2);
        EXPECT_EQ(CurrentIn(Moments.back().Screen, *c.Back), c.Current);
        EXPECT_TRUE(pc.Executions.empty());
    }
}

TEST_F(LauncherFlows, RefusedLevelsClearTheFieldAndStartOverOnOk)
{
    const Keys keen5 = MainChoice(2) + MainChoice(1);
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
    const Keys keen4 = MainChoice(2) + Enter;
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
    ASSERT_EQ(Run(MainChoice(2) + MainChoice(1) + Digits("14") + Enter + Digits("13") + Enter), 0);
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
    } cases[] = {{"Doom 1", MainChoice(6) + Enter + Enter + Digits("4") + Enter},
                 {"Doom 2", MainChoice(6) + MainChoice(1) + Digits("4") + Enter}};
    for (const Case& c : cases) {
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
    ASSERT_EQ(Run(MainChoice(0)), -2);
    const auto& keys = Moments.back().Screen;
    EXPECT_EQ(TextIn(keys, 8, 21, 49), "            Специални клавиши");
    EXPECT_EQ(TextIn(keys, 10, 21, 55), "     Shift+T  -  Допълнителен живот");
    EXPECT_EQ(TextIn(keys, 16, 21, 55), "           +  -  Увеличава времето ");
    EXPECT_EQ(AttrIn(keys, 26, 10), 0x9E);
    EXPECT_EQ(AttrIn(keys, 40, 10), 0x9F);
}

TEST_F(LauncherFlows, QuitAndEscEndWithTheFarewellLine)
{
    for (const Keys& keys : {MainChoice(QuitIndex), Esc, Keys{Key::Up, Key::Enter}}) {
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
    } cases[] = {{"Quit", MainChoice(QuitIndex), 0, 0},
                 {"Esc", Esc, 0, 0},
                 {"after the game", MainChoice(2) + MainChoice(1) + Digits("7") + Enter, 0, 1},
                 {"a refused execution", MainChoice(1) + Enter, 8, 1}};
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
    RemoveGame("DR.EXE");  // tested for as DR.COM, run as DR.EXE
    ASSERT_EQ(Run(MainChoice(5) + Digits("1") + Enter), 0);
    ASSERT_EQ(pc.Executions.size(), 1u);
    auto screen = pc.ScreenCells();
    EXPECT_EQ(TextIn(screen, 4, 1, 23), " Error executing DR.EXE");
    EXPECT_EQ(AttrIn(screen, 2, 4), 0x07);
    EXPECT_EQ(pc.CursorRow(), 5);
    EXPECT_EQ(pc.CursorColumn(), 1);
    ExecError = 8;  // not enough memory: the same message
    ASSERT_EQ(Run(MainChoice(1) + Enter), 0);
    EXPECT_EQ(TextIn(pc.ScreenCells(), 4, 1, 23), " Error executing WC.EXE");
}

TEST_F(LauncherFlows, CtrlBreakInTheMenusHasNoEffect)
{
    ASSERT_EQ(Run(Keys{0x0000, Key::Down, 0x0000} + Esc), 0);
    EXPECT_NE(TextIn(pc.ScreenCells(), 5, 1, 80).find("Thank you"), std::string::npos);
}

TEST_F(LauncherFlows, ColourSchemesFollowTheAdapter)
{
    const Keys toDialog = MainChoice(4);  // the Spear level dialog, a shadowed window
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
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Card));
        ASSERT_EQ(Run({}, c.Card), -2);
        EXPECT_FALSE(pc.RomFontActive());
        EXPECT_EQ(pc.CharHeight, c.Height);
        EXPECT_EQ(pc.Rows(), 25);
        ASSERT_EQ(Run(MainChoice(QuitIndex), c.Card), 0);
        EXPECT_EQ(pc.FontBlocks[0], FontContent::Rom);
        EXPECT_EQ(pc.FontBlocks[1], FontContent::Rom);
        EXPECT_EQ(pc.CharHeight, c.Height);
        EXPECT_EQ(pc.Rows(), 25);
        ASSERT_EQ(Run(MainChoice(2) + MainChoice(1) + Digits("7") + Enter, c.Card), 0);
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
    EXPECT_EQ(TextIn(screen, first, 10, 37), "►    Prince Of Persia 1    ◄");
    EXPECT_EQ(TextIn(screen, first, 42, 69), "Активира специалните клавиши");
    EXPECT_EQ(AttrIn(screen, 42, first), 0x9E);
    EXPECT_EQ(TextIn(screen, quit, 42, 56), "Изход от KALDRO");
}

// The smallest heap of the DOS program (its arena).
static const uint16_t DosHeapMinimum = 12816;

// The heap over every flow above, each run on to Quit where it returns to the
// main menu: its high-water mark, and its level each time the main menu is up.
TEST_F(LauncherFlows, HeapStaysUnderItsSizeAndIsBackAtEveryMainMenu)
{
    std::vector<Keys> flows;
    for (const GameCase& c : GameCases())
        flows.push_back(c.Pressed);
    for (const MissingCase& c : MissingCases())
        flows.push_back(c.ToTest + Enter + Esc + Esc + Esc);
    for (const BackCase& c : BackCases())
        flows.push_back(c.Pressed + Esc + Esc + Esc);
    uint16_t highest = 0;
    int mainMenus = 0;
    std::vector<std::string> missing;
    for (const MissingCase& c : MissingCases())
        missing.push_back(c.Missing);
    for (size_t i = 0; i < flows.size(); ++i) {
        SCOPED_TRACE(i);
        bool missingFlow = i >= GameCases().size() && i < GameCases().size() + missing.size();
        if (missingFlow)
            RemoveGame(missing[i - GameCases().size()]);
        EXPECT_EQ(Run(flows[i]), 0);
        if (missingFlow)
            std::ofstream(Folder + "/" + missing[i - GameCases().size()]) << "back";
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
