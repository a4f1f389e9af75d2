// The window stack: saving, drawing, shadows, the console window and closing.
#include <algorithm>
#include <array>
#include "pc_test.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/video.h"
#include "winstack/winstack.h"

// Each test starts from a patterned screen with the console, the video access and the window stack
// initialised in that order. Tests open windows and compare the frame, shadow, console window,
// cursor and heap use with worked-out numbers, and several then close them and expect the earlier
// state back. OpenWindow's width and height are distances to the far edge, so a window at column
// 16 with width 50 ends at column 66, and its console window lies one cell inside the frame.
class WindowsTest : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        ConsoleInit();
        VideoInit();
        WindowsInit();
        // The letter changes with both row and column, so text put back one cell out of place
        // shows up in a comparison.
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                pc.PutCell(column, row, static_cast<uint8_t>('a' + (row + column) % 26), 0x07);
    }

    // The console window as screen cells, 1-based.
    std::array<int, 4> Console() const
    {
        // ConsoleWindow counts from 0, while the window calls and the emulated screen count from
        // 1.
        return {ConsoleWindow.Left + 1, ConsoleWindow.Top + 1, ConsoleWindow.Right + 1, ConsoleWindow.Bottom + 1};
    }
};

// Until the launcher chooses its colours, a shadow is dark grey on black.
TEST_F(WindowsTest, ShadowsStartDarkGreyOnBlack)
{
    EXPECT_EQ(ShadowAttr, 0x08);
    OpenWindow(16, 8, 50, 11, 15, 9, true, 12, ""_mik);
    // One cell from each part of the shadow: the strip left of the frame, then the row below it.
    EXPECT_EQ(pc.AttrAt(14, 9), 0x08);
    EXPECT_EQ(pc.AttrAt(30, 20), 0x08);
}

TEST_F(WindowsTest, ShadowedDialog)
{
    ShadowAttr = 0x88;
    auto before = pc.ScreenCells();
    OpenWindow(16, 8, 50, 11, 15, 9, true, 12, " WOLFENSTEIN 3D "_mik);
    ASSERT_NE(TopWindow, nullptr);
    EXPECT_EQ(WindowCount, 1);
    EXPECT_TRUE(TopWindow->HasShadow);
    // The frame covers columns 16-66 and rows 8-19; the shadow widens the saved area by two
    // columns to the left and one row below. That gives 53 * 13 cells * 2 bytes = 1,378, which the
    // heap rounds up to 1,384.
    EXPECT_EQ(TopWindow->SaveLeft, 14);
    EXPECT_EQ(TopWindow->SaveTop, 8);
    EXPECT_EQ(TopWindow->SaveRight, 66);
    EXPECT_EQ(TopWindow->SaveBottom, 20);
    EXPECT_EQ(TopWindow->SaveSize, 1378);
    EXPECT_EQ(HeapUsed(), 1384 + ((sizeof(TWindowRec) + 7) & ~7u));  // buffer and record, in 8-byte units
    // Shadow: columns 14-15 of rows 9-20 and columns 16-64 of row 20, only
    // attributes; row 8 and columns 65-66 of row 20 are untouched.
    for (int row = 8; row <= 21; ++row)
        for (int column = 13; column <= 67; ++column) {
            // The loops go one cell beyond the saved area at the left, right and bottom, so a
            // shadow that spills over is caught. No lower row limit is needed, as they start at
            // the frame's top row.
            bool frame = column >= 16 && column <= 66 && row <= 19;
            bool shadow = !frame && ((column >= 14 && column <= 15 && row >= 9 && row <= 20) ||
                                     (row == 20 && column >= 16 && column <= 64));
            // Finds the character byte in the flat copy: row 9, column 14 is (8 * 80 + 13) * 2 =
            // 1306.
            uint8_t original = before[((row - 1) * 80 + column - 1) * 2];
            if (shadow) {
                EXPECT_EQ(pc.AttrAt(column, row), 0x88) << column << "," << row;
                EXPECT_EQ(pc.CharAt(column, row), original) << column << "," << row;
            } else if (!frame) {
                EXPECT_EQ(pc.AttrAt(column, row), 0x07) << column << "," << row;
            } else {
                // Foreground 15 on background 9 is 15 + 9 * 16 = 9Fh.
                EXPECT_EQ(pc.AttrAt(column, row), 0x9F) << column << "," << row;
            }
        }
    auto line = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "═";
        return s;
    };
    // The frame is 51 cells wide and the title 16, which leaves 35. The title starts 35 / 2 = 17
    // cells in, the corner and 16 lines, so the odd cell falls on the right.
    EXPECT_EQ(RowText(pc, 8, 16, 66), "╔" + line(16) + " WOLFENSTEIN 3D " + line(17) + "╗");
    EXPECT_EQ(Console(), (std::array<int, 4>{17, 9, 65, 18}));
    EXPECT_EQ(ConsoleAttr, 0x9F);
    EXPECT_EQ(pc.CursorColumn(), 17);
    EXPECT_EQ(pc.CursorRow(), 9);
    CloseWindow();
    EXPECT_EQ(pc.ScreenCells(), before);
    EXPECT_EQ(HeapUsed(), 0);
}

TEST_F(WindowsTest, MainMenuWindow)
{
    OpenWindow(6, 5, 70, 19, 15, 9, false, 12, " Главно меню "_mik);
    EXPECT_FALSE(TopWindow->HasShadow);
    EXPECT_EQ(Console(), (std::array<int, 4>{7, 6, 75, 23}));
    EXPECT_EQ(pc.CursorColumn(), 7);
    EXPECT_EQ(pc.CursorRow(), 6);
    // This cursor position is relative to the console window; the emulated PC's, checked above, is
    // relative to the screen.
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(RowText(pc, 5, 35, 47), " Главно меню ");
    EXPECT_EQ(CharGrid(pc, 76, 24, 76, 24), "╝\n");
}

TEST_F(WindowsTest, NoShadowWhereItWouldLeaveTheScreen)
{
    struct Case {
        uint8_t Column, Row, Width, Height;
    } cases[] = {{1, 5, 20, 5}, {2, 5, 20, 5}, {10, 15, 20, 10}};
    for (const Case& c : cases) {
        OpenWindow(c.Column, c.Row, c.Width, c.Height, 15, 9, true, 12, ""_mik);
        // A shadow needs two columns on the left and one row below. Columns 1 and 2 leave too few,
        // and 15 + 10 puts the bottom edge on row 25, the last one.
        EXPECT_FALSE(TopWindow->HasShadow);
        EXPECT_EQ(TopWindow->SaveLeft, c.Column);
        EXPECT_EQ(TopWindow->SaveBottom, c.Row + c.Height);
        // With no shadow only the frame is saved: 20 by 5 gives 21 * 6 * 2 = 252 bytes.
        EXPECT_EQ(TopWindow->SaveSize, (c.Width + 1) * (c.Height + 1) * 2);
        CloseWindow();
    }
    // Just inside: column 3 and bottom row 24 do get the shadow.
    OpenWindow(3, 14, 20, 10, 15, 9, true, 12, ""_mik);
    EXPECT_TRUE(TopWindow->HasShadow);
    CloseWindow();
}

TEST_F(WindowsTest, NestedWindowsCloseBackExactly)
{
    ShadowAttr = 0x88;
    // Cursor and attribute get distinctive values here, so that the last close can be seen to
    // bring them back.
    MoveCursor(33, 12);
    ConsoleAttr = 0x03;
    auto screen0 = pc.ScreenCells();
    OpenWindow(11, 1, 60, 2, 15, 1, false, 9, ""_mik);
    // Changed after the window opened: the next window has to save the current attribute and
    // cursor, not those this one started with.
    ConsoleAttr = 0x1E;
    ConsoleWrite("title"_mik);
    auto screen1 = pc.ScreenCells();
    uint16_t heap1 = HeapUsed();
    OpenWindow(14, 9, 52, 8, 0x4F, 0, true, 12, " Информация "_mik);
    ConsoleWrite("inside"_mik);
    OpenWindow(20, 12, 10, 4, 15, 9, true, 9, ""_mik);  // a third over the shadowed one
    auto inner = Console();
    CloseWindow();
    // Closing the third window brings back the second one's console window and attribute, and its
    // cursor just after the six letters of "inside".
    EXPECT_EQ(Console(), (std::array<int, 4>{15, 10, 65, 16}));
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(ConsoleAttr, 0x4F);
    EXPECT_NE(inner, Console());
    CloseWindow();
    EXPECT_EQ(pc.ScreenCells(), screen1);
    EXPECT_EQ(HeapUsed(), heap1);
    EXPECT_EQ(Console(), (std::array<int, 4>{12, 2, 70, 2}));
    EXPECT_EQ(ConsoleAttr, 0x1E);
    EXPECT_EQ(CursorColumn(), 6);
    CloseWindow();
    EXPECT_EQ(pc.ScreenCells(), screen0);
    EXPECT_EQ(Console(), (std::array<int, 4>{1, 1, 80, 25}));
    EXPECT_EQ(ConsoleAttr, 0x03);
    EXPECT_EQ(pc.CursorColumn(), 33);
    EXPECT_EQ(pc.CursorRow(), 12);
    EXPECT_EQ(WindowCount, 0);
    EXPECT_EQ(HeapUsed(), 0);
    CloseWindow();  // none open: nothing happens
    EXPECT_EQ(pc.ScreenCells(), screen0);
    EXPECT_EQ(WindowCount, 0);
}

TEST_F(WindowsTest, TitlesAreCutAfterSixtyCharacters)
{
    std::string title(70, 'T');
    OpenWindow(5, 3, 72, 5, 15, 1, false, 9, RefOf(title));
    // The frame is 73 cells wide: the 60 characters start (73 - 60) / 2 = 6 cells in.
    for (int column = 5; column <= 77; ++column)
        EXPECT_EQ(pc.CharAt(column, 3) == 'T', column >= 11 && column <= 70) << column;
}

TEST_F(WindowsTest, RunningOutOfHeapIsRunError203)
{
    int code = ExitCodeOf([] {
        // Nothing is closed, so the saved screens pile up: each takes 80 * 25 * 2 = 4,000 bytes
        // besides its record, and the heap must run out before the tenth is open.
        for (int i = 0; i < 10; ++i)
            OpenWindow(1, 1, 79, 24, 15, 1, false, 9, ""_mik);
    });
    EXPECT_EQ(code, 203);
}
