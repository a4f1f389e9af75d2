// Frames, filled boxes, titles and centred console text.
#include "pc_test.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/video.h"

// Calls the box and text drawing routines on an emulated 80x25 screen and reads the cells back.
// The fixture fills the screen with dots in attribute 07 before each test, so an untouched cell
// can be told by both its character and its attribute. The checks read glyph rows, raw character
// codes or attributes, and compare a whole snapshot of the screen where a call must draw nothing.
// Tests that run several cases on one row put the dots back between them.
class BoxesTest : public PcTest {
protected:
    void SetUp() override
    {
        // The dots go on last, so they overwrite whatever the base, console and video set-up leave
        // on the screen.
        PcTest::SetUp();
        ConsoleInit();
        VideoInit();
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                pc.PutCell(column, row, '.', 0x07);
    }
};

TEST_F(BoxesTest, RepeatCharAtCountsAboveEightyGiveOneCharacter)
{
    // Len is the number of x's expected. 80 still fills the row, but 81 falls to a single x
    // instead of being cut to 80.
    struct Case {
        uint8_t Count, Len;
    } cases[] = {{0, 0}, {1, 1}, {80, 80}, {81, 1}, {255, 1}};
    for (const Case& c : cases) {
        RepeatCharAt(1, 2, 0x1E, 'x', c.Count);
        std::string row = RowText(pc, 2);
        EXPECT_EQ(row, std::string(c.Len, 'x') + std::string(80 - c.Len, '.')) << int(c.Count);
        // A count of 0 must not even recolour the first cell.
        EXPECT_EQ(pc.AttrAt(1, 2), c.Len ? 0x1E : 0x07) << int(c.Count);
        EXPECT_EQ(RowText(pc, 3), std::string(80, '.')) << int(c.Count);
        for (int column = 1; column <= 80; ++column)
            pc.PutCell(column, 2, '.', 0x07);
    }
}

TEST_F(BoxesTest, FillBoxClipsTheRightColumnOnly)
{
    // Right edge 100 is cut to 80. In linear screen memory the 20 cells beyond it would land at
    // the start of row 2, which must still show a dot.
    FillBox(1, 1, 100, 1, 15, 1);
    EXPECT_EQ(RowText(pc, 1), std::string(80, ' '));
    EXPECT_EQ(AttrGrid(pc, 80, 1, 80, 1), "1F\n");
    EXPECT_EQ(CharGrid(pc, 1, 2, 1, 2), ".\n");
    auto before = pc.ScreenCells();
    FillBox(10, 5, 9, 8, 15, 1);   // right = left - 1
    FillBox(10, 8, 20, 7, 15, 1);  // top > bottom
    EXPECT_EQ(pc.ScreenCells(), before);
}

TEST_F(BoxesTest, DrawBoxStyle12)
{
    // Columns 10 to 30 leave 19 cells between the sides, and rows 5 to 10 leave 4 rows between the
    // lines.
    DrawBox(10, 5, 30, 10, 15, 1, 12);
    std::string inner(19, ' '), line;
    for (int i = 0; i < 19; ++i)
        line += "═";
    std::string expected = "╔" + line + "╗\n";
    for (int i = 0; i < 4; ++i)
        expected += "║" + inner + "║\n";
    expected += "╚" + line + "╝\n";
    EXPECT_EQ(CharGrid(pc, 10, 5, 30, 10), expected);
    EXPECT_EQ(pc.CharAt(10, 5), 0xC9);
    // D7 and D8 are the right corners in the MIK set; in code page 437 they would be ╫ and ╪.
    EXPECT_EQ(pc.CharAt(30, 5), 0xD7);
    EXPECT_EQ(pc.CharAt(10, 7), 0xC7);
    EXPECT_EQ(pc.CharAt(10, 10), 0xC8);
    EXPECT_EQ(pc.CharAt(30, 10), 0xD8);
    EXPECT_EQ(pc.CharAt(20, 10), 0xCD);
    // ASSERT stops at the first wrong cell, so a bad fill does not report all 126.
    for (int row = 5; row <= 10; ++row)
        for (int column = 10; column <= 30; ++column)
            ASSERT_EQ(pc.AttrAt(column, row), 0x1F);
    EXPECT_EQ(CharGrid(pc, 9, 4, 31, 4), std::string(23, '.') + "\n");
    EXPECT_EQ(CharGrid(pc, 31, 5, 31, 11), ".\n.\n.\n.\n.\n.\n.\n");
}

TEST_F(BoxesTest, FramesOfWidthTwoAndHeightOne)
{
    // Width 2 leaves nothing between the corners, so both horizontal lines have length 0.
    DrawFrame(10, 5, 11, 8, 15, 1, 9);
    EXPECT_EQ(CharGrid(pc, 9, 4, 12, 9), "....\n"
                                         ".┌┐.\n"
                                         ".││.\n"
                                         ".││.\n"
                                         ".└┘.\n"
                                         "....\n");
    DrawFrame(20, 5, 30, 6, 15, 1, 9);
    EXPECT_EQ(CharGrid(pc, 20, 5, 30, 7), "┌─────────┐\n"
                                          "└─────────┘\n"
                                          "...........\n");
    // top = bottom: the bottom line and corners written last stay.
    DrawFrame(40, 3, 44, 3, 15, 1, 12);
    EXPECT_EQ(CharGrid(pc, 40, 3, 44, 3), "╚═══╝\n");
}

TEST_F(BoxesTest, EveryStyleUsesItsSevenPieces)
{
    for (uint8_t style = 0; style < 15; ++style) {
        DrawFrame(1, 1, 4, 3, 7, 0, style);
        const uint8_t* p = BorderStyles[style];
        // The pieces are top left, top right, bottom left, bottom right, top line, bottom line and
        // sides. The dots inside show that a frame, unlike a box, is not filled.
        uint8_t expected[3][4] = {{p[0], p[4], p[4], p[1]}, {p[6], '.', '.', p[6]}, {p[2], p[5], p[5], p[3]}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(pc.CharAt(column + 1, row + 1), expected[row][column]) << "style " << int(style);
    }
    // The loop compares the drawing with the table itself and would pass with a wrong table, so a
    // few bytes are fixed here.
    EXPECT_EQ(BorderStyles[9][1], 0xCF);
    EXPECT_EQ(BorderStyles[9][6], 0xD3);
    EXPECT_EQ(BorderStyles[12][6], 0xC7);
}

TEST_F(BoxesTest, CenterTitlePositions)
{
    // The frame is 40 wide: length 11 starts at 10 + (40 - 11) / 2 = 24. Length 45 starts at the
    // left edge and is not cut, running on to column 54.
    struct Case {
        int Length, Column;
    } cases[] = {{10, 25}, {11, 24}, {39, 10}, {40, 10}, {45, 10}};
    for (const Case& c : cases) {
        for (int column = 1; column <= 80; ++column)
            pc.PutCell(column, 3, '.', 0x07);
        std::string title(c.Length, 'T');
        CenterTitle(10, 49, 3, 14, 1, RefOf(title));
        std::string row = RowText(pc, 3);
        EXPECT_EQ(row.find('T'), static_cast<size_t>(c.Column - 1)) << c.Length;
        EXPECT_EQ(row.rfind('T'), static_cast<size_t>(c.Column + c.Length - 2)) << c.Length;
        EXPECT_EQ(pc.AttrAt(c.Column, 3), 0x1E);
    }
    auto before = pc.ScreenCells();
    CenterTitle(10, 49, 3, 14, 1, ""_mik);
    EXPECT_EQ(pc.ScreenCells(), before);
}

TEST_F(BoxesTest, WriteCenteredInWidth60)
{
    // The column is 30 less half the length, rounded down, plus 1 for an odd length: 20 gives 20,
    // 21 gives 21. Length 60 gives 0, which is no column.
    struct Case {
        int Length;
        int Column;  // where the text starts; 0: the cursor was not moved
    } cases[] = {{20, 20}, {21, 21}, {59, 2}, {60, 0}};
    for (const Case& c : cases) {
        SetConsoleWindow(1, 1, 80, 25);
        MoveCursor(7, 4);
        std::string text(c.Length, 'w');
        WriteCentered(60, false, RefOf(text));
        int start = c.Column == 0 ? 7 : c.Column;
        std::string row = RowText(pc, 4);
        EXPECT_EQ(row.find('w'), static_cast<size_t>(start - 1)) << c.Length;
        EXPECT_EQ(CursorColumn(), start + c.Length) << c.Length;
        EXPECT_EQ(CursorRow(), 4);
        for (int column = 1; column <= 80; ++column)
            pc.PutCell(column, 4, '.', 0x07);
    }
}

TEST_F(BoxesTest, WriteCenteredIsRelativeToTheConsoleWindowAndCanEndTheLine)
{
    // Row 2 of a window whose top is 6 is screen row 7. The cursor position is read back relative
    // to the window too.
    SetConsoleWindow(11, 6, 70, 10);
    ConsoleAttr = 0x4E;
    MoveCursor(1, 2);
    WriteCentered(60, true, "abc"_mik);
    // column 60/2 - 3/2 + 1 = 30 of the window, screen column 40
    EXPECT_EQ(RowText(pc, 7, 40, 42), "abc");
    EXPECT_EQ(pc.AttrAt(40, 7), 0x4E);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 3);
}
