// A user's menu file beside the games: its games in the main menu and run
// with the tails it says, and its faults in one box at start, after which the
// launcher goes on with the sound games.
#include <filesystem>
#include <fstream>
#include "launcher_test.h"

namespace {

using Keys = std::vector<uint16_t>;
const Keys Enter = {Key::Enter}, Esc = {Key::Esc};

std::string Shown(const std::vector<uint8_t>& screen, int row, int left, int right)
{
    return TextIn(screen, row, left, right);
}

// The screen row of the main menu's first button with `games` games: the
// window grows up from row 24 to fit them and Quit.
int FirstGameRow(int games)
{
    return 24 - (2 * games + 5) + 2;
}

class MenuFileFlows : public LauncherTest {
protected:
    void WriteMenu(const std::string& text, const std::string& name = "KALDRO.INI")
    {
        std::ofstream(Folder + "/" + name, std::ios::binary) << text;
    }
};

const char* const UserMenu =
    "; three games of a user's\r\n"
    "[game]\r\n"
    "caption = Duke Nukem 3D\r\n"
    "hint = Нивото по избор\r\n"
    "run = DUKE3D.EXE\r\n"
    "tail = \" /v%L\"\r\n"
    "levels = 1 6\r\n"
    "[game]\r\n"
    "caption = Quake\r\n"
    "test = ID1\\PAK0.PAK\r\n"
    "run = QUAKE.EXE\r\n"
    "tail = -nosound\r\n"
    "[game]\r\n"
    "caption = Heretic\r\n"
    "run = HERETIC.EXE\r\n"
    "tail = \" -warp %L\"\r\n"
    "menu = \" HERETIC \"\r\n"
    "note = Натиснете клавиш\r\n"
    "[choice]\r\n"
    "caption = City of the Damned\r\n"
    "levels = 1 9\r\n"
    "tail = \" -warp 1 %L\"\r\n"
    "[choice]\r\n"
    "caption = Hell's Maw\r\n"
    "levels = 1 9\r\n"
    "tail = \" -warp 2 %L\"\r\n"
    "first = 0\r\n";

TEST_F(MenuFileFlows, AUsersGamesRunWithTheTailsTheFileGives)
{
    WriteMenu(UserMenu);
    for (const char* game : {"DUKE3D.EXE", "QUAKE.EXE", "HERETIC.EXE"})
        std::ofstream(Folder + "/" + game) << "stand-in";
    struct Case {
        const char* Name;
        Keys Pressed;
        std::string Program, Tail;
    } cases[] = {
        {"level put in", Enter + Digits("4") + Enter, "DUKE3D.EXE", " /v4"},
        {"second choice, its own first number", Downs(2) + Enter + Downs(1) + Enter + Digits("9") + Enter + Enter,
         "HERETIC.EXE", " -warp 2 8"},
        {"first choice after the note", Downs(2) + Enter + Enter + Digits("1") + Enter + Keys{Key::Space},
         "HERETIC.EXE", " -warp 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Run(c.Pressed), 0);
        ASSERT_EQ(pc.Executions.size(), 1u);
        EXPECT_EQ(pc.Executions[0].Program, c.Program);
        EXPECT_EQ(pc.Executions[0].TailText, c.Tail);
    }
    // The file tested is the one the game names: no ID1\PAK0.PAK, no Quake.
    Run(Downs(1) + Enter + Enter + Esc);
    EXPECT_TRUE(pc.Executions.empty());
    EXPECT_NE(TextIn(Moments[2].Screen, 12, 15, 65).find("ID1\\PAK0.PAK"), std::string::npos);
}

// A note the file gives no window for is centred on its longest line, and a
// window without a title takes its game's caption for one.
TEST_F(MenuFileFlows, ANoteWithoutItsWindowIsCentredAndTitledByItsGame)
{
    WriteMenu(UserMenu);
    std::ofstream(Folder + "/HERETIC.EXE") << "stand-in";
    Run(Downs(2) + Enter + Enter + Digits("1") + Enter + Keys{Key::Space});
    ASSERT_EQ(Moments.size(), 7u);
    const std::vector<uint8_t>& note = Moments[6].Screen;  // before the key that goes on
    // Its line of 16 and 3 more wide, a line and 3 more high: columns 30 to
    // 49, rows 10 to 14.
    EXPECT_EQ(Shown(note, 10, 29, 50), " ┌──── Heretic ─────┐ ");
    EXPECT_EQ(Shown(note, 11, 29, 50), " │                  │ ");
    EXPECT_EQ(Shown(note, 12, 29, 50), " │Натиснете клавиш  │ ");
    EXPECT_EQ(Shown(note, 14, 29, 50), " └──────────────────┘ ");
    EXPECT_EQ(Shown(note, 15, 30, 49), std::string(20, ' '));
    EXPECT_EQ(AttrIn(note, 31, 12) & 0x0F, 14);  // yellow: the line has no "|"
}

TEST_F(MenuFileFlows, TheUsersGamesAreTheMainMenu)
{
    WriteMenu(UserMenu);
    Run({});
    const std::vector<uint8_t>& screen = Moments.back().Screen;
    EXPECT_EQ(TextIn(screen, FirstGameRow(3), 10, 37), "►      Duke Nukem 3D       ◄");
    EXPECT_EQ(TextIn(screen, FirstGameRow(3), 42, 56), "Нивото по избор");
    EXPECT_EQ(TextIn(screen, FirstGameRow(3) + 4, 10, 37), "          Heretic           ");
}

TEST_F(MenuFileFlows, ItsNameIsFoundInAnyCaseAndNothingIsWrittenToIt)
{
    WriteMenu(UserMenu, "kaldro.ini");
    std::ofstream(Folder + "/DUKE3D.EXE") << "stand-in";
    std::filesystem::permissions(Folder + "/kaldro.ini", std::filesystem::perms::owner_read);
    Run(Enter + Digits("2") + Enter);
    ASSERT_EQ(pc.Executions.size(), 1u);
    EXPECT_EQ(pc.Executions[0].TailText, " /v2");
    for (const auto& [name, mode] : pc.FilesOpened) {
        if (name == "KALDRO.INI") {
            EXPECT_EQ(mode, 0);
        }
    }
}

// The box with every fault, below the title window, until OK: then the
// main menu with the sound game alone.
TEST_F(MenuFileFlows, TheFaultsAreShownInOneBoxAndTheSoundGamesStay)
{
    std::string text = "[game]\ncaption = Sound\nrun = SOUND.EXE\n"
                       "[game]\ncaption = Broken\ncolour = red\nrun = B.EXE\n";
    for (int i = 0; i < 14; ++i)
        text += "[game]\ncaption = \"" + std::string(30, 'x') + "\"\nrun = X.EXE\n";
    WriteMenu(text);
    std::ofstream(Folder + "/SOUND.EXE") << "stand-in";
    EXPECT_EQ(Run(Keys{Key::End} + Enter + Enter), 0);
    ASSERT_EQ(Moments.size(), 3u);
    const std::vector<uint8_t>& box = Moments[0].Screen;
    EXPECT_NE(Shown(box, 4, 2, 77).find(" Грешки в менюто "), std::string::npos);
    EXPECT_EQ(Shown(box, 6, 4, 73), "KALDRO.INI, ред 6: непознат ключ colour" + std::string(31, ' '));
    EXPECT_EQ(Shown(box, 7, 4, 73), "KALDRO.INI, ред 9: надписът е твърде дълъг за бутона: caption" +
                                        std::string(9, ' '));
    EXPECT_EQ(Shown(box, 17, 4, 73).rfind("KALDRO.INI, ред 39: ", 0), 0u);
    EXPECT_EQ(AttrIn(box, 4, 6), 0x4E);    // yellow on red
    EXPECT_EQ(AttrIn(box, 2, 4), 0x4F);    // the frame, white on red
    EXPECT_EQ(CharIn(box, 75, 6), ' ');    // nothing above
    EXPECT_EQ(CharIn(box, 75, 17), 0x1F);  // more below
    EXPECT_EQ(Shown(box, 19, 34, 43), "►   OK   ◄");
    const std::vector<uint8_t>& scrolled = Moments[1].Screen;  // after End
    EXPECT_EQ(CharIn(scrolled, 75, 6), 0x1E);
    EXPECT_EQ(CharIn(scrolled, 75, 17), ' ');
    EXPECT_EQ(Shown(scrolled, 17, 4, 73).rfind("KALDRO.INI, ред 48: ", 0), 0u);
    const std::vector<uint8_t>& menu = Moments[2].Screen;
    EXPECT_EQ(Shown(menu, 2, 12, 70), Shown(box, 2, 12, 70));  // the title window, never covered
    EXPECT_NE(Shown(menu, FirstGameRow(1), 10, 37).find("Sound"), std::string::npos);
    ASSERT_EQ(pc.Executions.size(), 1u);
    EXPECT_EQ(pc.Executions[0].Program, "SOUND.EXE");
}

TEST_F(MenuFileFlows, AFileThatCannotBeReadIsToldTheSameWay)
{
    std::filesystem::create_directory(Folder + "/KALDRO.INI");
    Run({});
    EXPECT_NE(TextIn(Moments[0].Screen, 6, 3, 76).find("KALDRO.INI: "), std::string::npos);
    Run(Enter);
    EXPECT_TRUE(ShowsMainMenu(Moments[1].Screen));  // the built-in games go on
}

TEST_F(MenuFileFlows, AFileTooLargeIsToldAndWhatCameBeforeStays)
{
    std::string text = "[game]\ncaption = Sound\nrun = SOUND.EXE\n";
    while (text.size() < 40000)
        text += "; " + std::string(70, '-') + "\n";
    WriteMenu(text);
    Run({});
    EXPECT_NE(TextIn(Moments[0].Screen, 6, 3, 76).find("32767"), std::string::npos);
}

}  // namespace
