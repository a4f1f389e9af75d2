// The main menu with more games than its window holds, and a submenu of
// twenty choices: the windows stay clear of the title window, the current
// button is always shown with its caption, the marks say where more lie, and
// the menu comes back as it was left.
#include <algorithm>
#include <cstdlib>
#include <string>
#include "launcher/launcher.h"
#include "launcher_test.h"
#include "stand_in_games.h"

namespace {

using Keys = std::vector<uint16_t>;

// Screen rows of the seven places of the main menu's window (rows 5 to 24),
// of its marks, and the column of the marks and of the captions' first cell.
const std::vector<int> PlaceRows = {7, 9, 11, 13, 15, 17, 19};
const int AboveRow = 6, BelowRow = 21, QuitRow = 22, MarkColumn = 24, CaptionColumn = 10;

class MainMenuScroll : public LauncherTest {
protected:
    // The games shown in the seven places, by number, the current one starred,
    // and the marks: "▲ 2 3 4* 5 6 7 8 ▼".
    static std::string View(const std::vector<uint8_t>& screen)
    {
        std::string view = TextIn(screen, AboveRow, MarkColumn, MarkColumn);
        for (int row : PlaceRows) {
            std::string caption = TextIn(screen, row, CaptionColumn + 1, CaptionColumn + 26);
            size_t at = caption.find("Game ");
            size_t number = at + 5;
            std::string shown = at == std::string::npos ? caption : caption.substr(number, caption.find(' ', number) - number);
            view.append(1, ' ').append(shown);
            if (CharIn(screen, CaptionColumn, row) == 0x10)
                view += "*";
        }
        return view + " " + TextIn(screen, BelowRow, MarkColumn, MarkColumn);
    }
};

TEST_F(MainMenuScroll, TheWindowKeepsClearOfTheTitleAndTheCurrentGameShows)
{
    UseStandInGames(Folder, 7);  // seven games, whatever the games table holds
    Run({});
    const std::vector<uint8_t> sevenGames = Moments[0].Screen;
    for (int games : {8, 9, 10, 12, 50}) {
        SCOPED_TRACE(std::to_string(games) + " games");
        UseStandInGames(Folder, games);
        // Down to the last game, round to Quit and the first, then up round to the last.
        Keys keys = Downs(games) + Keys{Key::Down, Key::Up, Key::Up};
        ASSERT_EQ(Run(keys), -2);  // started and waiting, no run-time error
        ASSERT_EQ(Moments.size(), keys.size() + 1);
        for (size_t k = 0; k < Moments.size(); ++k) {
            const std::vector<uint8_t>& screen = Moments[k].Screen;
            // The title window, the window's frame and title, and Quit below
            // the seven places are where seven games have them.
            for (int row : {1, 2, 3, 4, 5, 24, 25})
                ASSERT_EQ(TextIn(screen, row, 1, 80), TextIn(sevenGames, row, 1, 80)) << "key " << k << " row " << row;
            ASSERT_EQ(TextIn(screen, QuitRow, CaptionColumn + 1, 36),
                      TextIn(sevenGames, QuitRow, CaptionColumn + 1, 36)) << "key " << k;
            ASSERT_EQ(TextIn(screen, QuitRow, 38, 80), TextIn(sevenGames, QuitRow, 38, 80)) << "key " << k;
        }
        EXPECT_EQ(View(Moments[0].Screen), "  1* 2 3 4 5 6 7 ▼");
        EXPECT_EQ(View(Moments[6].Screen), "  1 2 3 4 5 6 7* ▼");
        EXPECT_EQ(View(Moments[7].Screen), "▲ 2 3 4 5 6 7 8* " + std::string(games > 8 ? "▼" : " "));
        std::string lastSeven;
        for (int g = games - 6; g <= games; ++g)
            lastSeven.append(1, ' ').append(std::to_string(g));
        EXPECT_EQ(View(Moments[games - 1].Screen), "▲" + lastSeven + "*  ");
        EXPECT_EQ(View(Moments[games].Screen), "▲" + lastSeven + "  ");  // Quit current
        EXPECT_EQ(CharIn(Moments[games].Screen, CaptionColumn, QuitRow), 0x10);
        EXPECT_EQ(View(Moments[games + 1].Screen), "  1* 2 3 4 5 6 7 ▼");  // round to the first
        EXPECT_EQ(View(Moments[games + 3].Screen), "▲" + lastSeven + "*  ");  // and back up round
    }
}

TEST_F(MainMenuScroll, HomeEndAndThePagesAndTheGameChosen)
{
    UseStandInGames(Folder, 50);
    const uint16_t Home = Key::Home, End = Key::End, PgUp = Key::PgUp, PgDn = Key::PgDn;
    Keys keys = {PgDn, PgDn, PgDn, End, PgUp, Home, PgUp, PgDn, Key::Down, Key::Enter};
    ASSERT_EQ(Run(keys), 0);
    const char* views[] = {
        "  1* 2 3 4 5 6 7 ▼",
        "▲ 2 3 4 5 6 7 8* ▼",
        "▲ 9 10 11 12 13 14 15* ▼",
        "▲ 16 17 18 19 20 21 22* ▼",
        "▲ 16 17 18 19 20 21 22 ▼",  // Quit, which does not scroll
        "▲ 38 39 40 41 42 43 44* ▼",  // a page up from Quit
        "  1* 2 3 4 5 6 7 ▼",
        "  1* 2 3 4 5 6 7 ▼",
        "▲ 2 3 4 5 6 7 8* ▼",
        "▲ 3 4 5 6 7 8 9* ▼",
    };
    for (size_t k = 0; k < std::size(views); ++k)
        EXPECT_EQ(View(Moments[k].Screen), views[k]) << "before key " << k;
    EXPECT_EQ(CharIn(Moments[4].Screen, CaptionColumn, QuitRow), 0x10);
    ASSERT_EQ(pc.Executions.size(), 1u);  // Game 9
    EXPECT_EQ(pc.Executions[0].Program, "G9.EXE");
    EXPECT_EQ(pc.Executions[0].TailText, " 9");
}

TEST_F(MainMenuScroll, TheMenuComesBackAsItWasLeft)
{
    // Game 23 chosen among 50, its submenu left with Esc: the main menu opens
    // again with the same view and Game 23 current (LastChoice), and again
    // after a choice of the submenu far down its list whose program is
    // missing (its message box, then the submenu left with Esc).
    UseStandInGames(Folder, 50);
    Keys toGame23 = {Key::PgDn, Key::PgDn, Key::PgDn, Key::Down};
    Keys keys = toGame23 + Keys{Key::Enter, Key::Esc, Key::Enter, Key::End, Key::Up, Key::Enter, Key::Enter, Key::Esc};
    ASSERT_EQ(Run(keys), -2);
    ASSERT_EQ(Moments.size(), keys.size() + 1);
    const std::vector<uint8_t>& left = Moments[4].Screen;
    EXPECT_EQ(View(left), "▲ 17 18 19 20 21 22 23* ▼");
    EXPECT_EQ(Moments[6].Screen, left);
    EXPECT_EQ(Moments.back().Screen, left);
    // Choice 20, the last above Quit, of Game 23.
    std::string box;
    for (int row = 1; row <= 25; ++row)
        box += TextIn(Moments[10].Screen, row, 1, 80);
    EXPECT_NE(box.find("G23C20.EXE"), std::string::npos) << box;
    EXPECT_TRUE(pc.Executions.empty());
}

TEST_F(MainMenuScroll, ASubmenuOfTwentyScrollsBelowTheTitleWindow)
{
    UseStandInGames(Folder, 8);
    Keys keys = {Key::Enter, Key::PgDn, Key::PgDn, Key::End, Key::Up, Key::Home, Key::Up};
    ASSERT_EQ(Run(keys), -2);
    // The window: rows 4 to 23 and its shadow on row 24, so the title window
    // above it is untouched; seven choices on rows 6 to 18, Quit on row 21.
    for (size_t k = 1; k < Moments.size(); ++k) {
        const std::vector<uint8_t>& screen = Moments[k].Screen;
        for (int row = 1; row <= 3; ++row)
            ASSERT_EQ(TextIn(screen, row, 1, 80), TextIn(Moments[0].Screen, row, 1, 80)) << "key " << k;
        ASSERT_NE(TextIn(screen, 4, 1, 80).find(" STAND-IN "), std::string::npos) << "key " << k;
        ASSERT_NE(TextIn(screen, 21, 1, 80).find("Quit"), std::string::npos) << "key " << k;
    }
    // The current choice by its caption, for each key.
    auto current = [](const std::vector<uint8_t>& screen) {
        for (int row = 6; row <= 21; ++row) {
            std::string line = TextIn(screen, row, 1, 80);
            size_t mark = line.find("►");
            if (mark != std::string::npos) {
                std::string caption = line.substr(mark + 3);
                size_t start = caption.find_first_not_of(' ');
                return std::to_string(row) + " " + caption.substr(start, caption.find("  ", start) - start);
            }
        }
        return std::string("none");
    };
    const char* expected[] = {"6 Choice 1", "18 Choice 8", "18 Choice 15", "21 Quit", "18 Choice 20", "6 Choice 1",
                              "21 Quit"};
    for (size_t k = 1; k < Moments.size(); ++k)
        EXPECT_EQ(current(Moments[k].Screen), expected[k - 1]) << "before key " << k;
}

TEST(MenuLayout, WindowsStayBelowTheTitleWindowAndHoldTheirButtons)
{
    // The main menu: up from row 24, two rows a game up to seven (seven is
    // rows 5 to 24), then seven shown whatever the count.
    for (int games = 0; games <= 255; ++games) {
        TMenuLayout m;
        LayOutMainMenu(static_cast<uint8_t>(games), m);
        int shown = std::min(games, 7);
        EXPECT_EQ(m.Shown, shown) << games;
        EXPECT_EQ(m.Row, 19 - 2 * shown) << games;
        EXPECT_EQ(m.Row + m.BottomMinusTop, 24) << games;
        EXPECT_EQ(m.QuitRow, 2 * shown + 3) << games;
        EXPECT_EQ(std::vector<int>({m.Column, m.RightMinusLeft, m.ButtonColumn}), std::vector<int>({6, 70, 4}));
    }
    // A submenu: its frame and its shadow (two columns left, one row down)
    // inside columns 1 to 80 and rows 4 to 25, centred, 38 columns inside at
    // least, each caption with its shadow and four blank columns either side
    // inside it, Quit's row and its shadow inside, seven choices shown at most.
    for (int choices = 0; choices <= 255; ++choices)
        for (int widest = 1; widest <= MaxSubmenuCaption; ++widest) {
            SCOPED_TRACE(std::to_string(choices) + " choices of " + std::to_string(widest));
            TMenuLayout s;
            LayOutSubmenu(static_cast<uint8_t>(choices), static_cast<uint8_t>(widest), s);
            int interior = s.RightMinusLeft - 1, right = s.Column + s.RightMinusLeft;
            ASSERT_EQ(s.Shown, std::min(choices, 7));
            ASSERT_EQ(s.QuitRow, 2 * s.Shown + 3);
            ASSERT_EQ(s.BottomMinusTop, s.QuitRow + 2);
            ASSERT_GE(s.Row, 4);
            ASSERT_LE(s.Row + s.BottomMinusTop + 1, 25);
            ASSERT_LE(std::abs((s.Row - 4) - (24 - s.Row - s.BottomMinusTop)), 1);
            ASSERT_GE(s.Column - 2, 1);
            ASSERT_LE(right, 80);
            ASSERT_LE(std::abs((s.Column - 1) - (80 - right)), 1);
            ASSERT_EQ(interior, std::max(38, widest + 9));
            ASSERT_GE(s.ButtonColumn - 1, 4);
            ASSERT_GE(interior - (s.ButtonColumn + widest), 4);
            ASSERT_LE(std::abs((s.ButtonColumn - 1) - (interior - s.ButtonColumn - widest)), 1);
        }
}

}  // namespace
