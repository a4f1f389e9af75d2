// The text console: start-up, windows, writing, keys, waits and the speaker.
#include <algorithm>
#include <array>
#include "pc_test.h"
#include "screen/console.h"
#include "screen/video.h"

class ConsoleTest : public PcTest {
protected:
    // The BIOS's cursor on page 0 (INT 10h AH = 02h), 1-based.
    void SetBiosCursor(uint8_t column, uint8_t row)
    {
        Registers r{};
        r.AH = 0x02;
        r.DH = static_cast<uint8_t>(row - 1);
        r.DL = static_cast<uint8_t>(column - 1);
        pc.Interrupt(0x10, r);
    }
};

TEST_F(ConsoleTest, InitKeeps80ColumnTextModesAndLeavesOthersForMode3)
{
    struct Case {
        Adapter Card;
        uint8_t Mode, After;
    } cases[] = {{Adapter::Vga, 3, 3},    {Adapter::Vga, 2, 2},    {Adapter::Cga, 2, 2},
                 {Adapter::Mda, 7, 7},    {Adapter::Vga, 7, 7},    {Adapter::Vga, 1, 3},
                 {Adapter::Vga, 0, 3},    {Adapter::Ega, 1, 3},    {Adapter::Cga, 0, 3},
                 {Adapter::Vga, 0x13, 3}, {Adapter::Ega, 0x10, 3}};
    for (const Case& c : cases) {
        UseAdapter(c.Card);
        pc.SetMode(c.Mode);
        ConsoleInit();
        EXPECT_EQ(pc.Mode(), c.After) << int(c.Card) << " mode " << int(c.Mode);
        EXPECT_EQ(pc.ReadWord(0x44A), 80) << int(c.Card) << " mode " << int(c.Mode);
    }
}

// The cursor and attribute come from the 80-column screen the switch left,
// not from the 40-column one it replaced.
TEST_F(ConsoleTest, InitTakesTheStateAfterTheSwitchTo80Columns)
{
    pc.SetMode(1);
    pc.WriteWord(0xB8000 + 20 * 80 + 30 * 2, 0x1E78);  // row 21, column 31 of 40
    SetBiosCursor(31, 21);
    ConsoleInit();
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(ConsoleAttr, 0x07);
    ConsoleWrite("80"_mik);
    EXPECT_EQ(pc.CharAt(1, 1), '8');
    EXPECT_EQ(pc.CursorColumn(), 3);
}

// Started in 50 rows (the 8x8 font) with the cursor on row 40, the console
// takes the last of the 25 rows the launcher's font leaves on the screen.
TEST_F(ConsoleTest, InitPutsACursorBelowRow25OnRow25)
{
    Registers r{};
    r.AX = 0x1112;
    pc.Interrupt(0x10, r);
    ASSERT_EQ(pc.ReadByte(0x484), 49) << "50 rows";
    pc.PutCell(6, 25, 'x', 0x1E);
    SetBiosCursor(6, 40);
    ConsoleInit();
    EXPECT_EQ(CursorColumn(), 6);
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(pc.CursorRow(), 25) << "the visible cursor too";
    EXPECT_EQ(ConsoleAttr, 0x1E) << "the attribute under it";
}

TEST_F(ConsoleTest, InitTakesTheStateFromTheScreen)
{
    pc.PutCell(11, 4, 'x', 0x9E);  // blinking yellow on blue under the cursor
    SetBiosCursor(11, 4);
    CtrlBreakExit = false;
    ConsoleInit();
    EXPECT_EQ(ConsoleAttr, 0x1E);
    EXPECT_EQ(CursorColumn(), 11);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(ConsoleWindow.Left, 0);
    EXPECT_EQ(ConsoleWindow.Top, 0);
    EXPECT_EQ(ConsoleWindow.Right, 79);
    EXPECT_EQ(ConsoleWindow.Bottom, 24);
    EXPECT_TRUE(CtrlBreakExit);
}

TEST_F(ConsoleTest, WindowsAndCursorMovesOutsideThemAreIgnored)
{
    ConsoleInit();
    SetConsoleWindow(10, 5, 20, 8);
    EXPECT_EQ(pc.CursorColumn(), 10);
    EXPECT_EQ(pc.CursorRow(), 5);
    for (auto bad : {std::array<uint8_t, 4>{0, 1, 5, 5}, {5, 1, 4, 5}, {1, 1, 81, 5}, {1, 6, 5, 5}, {1, 1, 5, 26}}) {
        SetConsoleWindow(bad[0], bad[1], bad[2], bad[3]);
        EXPECT_EQ(ConsoleWindow.Left, 9);
        EXPECT_EQ(ConsoleWindow.Bottom, 7);
    }
    MoveCursor(11, 4);
    EXPECT_EQ(CursorColumn(), 11);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(pc.CursorColumn(), 20);
    for (auto bad : {std::array<uint8_t, 2>{0, 1}, {12, 1}, {1, 0}, {1, 5}})
        MoveCursor(bad[0], bad[1]);
    EXPECT_EQ(CursorColumn(), 11);
    EXPECT_EQ(CursorRow(), 4);
}

TEST_F(ConsoleTest, WritingWrapsFeedsAndScrollsInsideTheWindow)
{
    ConsoleInit();
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            pc.PutCell(column, row, '.', 0x07);
    SetConsoleWindow(3, 2, 6, 4);  // 4 columns, 3 rows
    ConsoleAttr = 0x1E;
    ConsoleWrite("abcdef\r\ngh\n"_mik);
    // "abcd" wrapped; the line feed on the bottom row scrolled the window.
    EXPECT_EQ(CharGrid(pc, 2, 1, 7, 5), "......\n"
                                        ".ef...\n"
                                        ".gh...\n"
                                        ".    .\n"
                                        "......\n");
    EXPECT_EQ(AttrGrid(pc, 3, 4, 6, 4), "1E 1E 1E 1E\n");
    EXPECT_EQ(CursorColumn(), 3);  // a line feed alone keeps the column
    EXPECT_EQ(CursorRow(), 3);
    // Writing the last column moves on to the next row at once, scrolling again.
    ConsoleWrite("ij"_mik);
    EXPECT_EQ(CharGrid(pc, 3, 2, 6, 4), "gh..\n"
                                        "  ij\n"
                                        "    \n");
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 3);
}

TEST_F(ConsoleTest, TextIsWrittenInTheConsoleAttributeAndTheCursorFollows)
{
    ConsoleInit();
    MoveCursor(79, 1);
    ConsoleAttr = 0x4E;
    ConsoleWrite("xyz"_mik);
    EXPECT_EQ(CharGrid(pc, 79, 1, 80, 1) + CharGrid(pc, 1, 2, 1, 2), "xy\nz\n");
    EXPECT_EQ(AttrGrid(pc, 79, 1, 80, 1), "4E 4E\n");
    EXPECT_EQ(pc.CursorColumn(), 2);
    EXPECT_EQ(pc.CursorRow(), 2);
    ConsoleWriteChar('!');
    ConsoleNewLine();
    EXPECT_EQ(pc.CharAt(2, 2), '!');
    EXPECT_EQ(pc.CursorColumn(), 1);
    EXPECT_EQ(pc.CursorRow(), 3);
}

TEST_F(ConsoleTest, KeysOrdinaryExtendedAndCtrlBreak)
{
    ConsoleInit();
    CtrlBreakExit = false;
    EXPECT_FALSE(KeyWaiting());
    pc.TypeKey(Key::Char('a'));
    pc.TypeKey(Key::Up);
    pc.PressCtrlBreak();
    pc.TypeKey(Key::Enter);
    EXPECT_TRUE(KeyWaiting());
    // Ctrl-Break's handler empties the buffer before storing its empty key.
    EXPECT_EQ(GetKeyChar(), 3);
    EXPECT_EQ(GetKeyChar(), 13);
    pc.TypeKey(Key::Up);
    EXPECT_EQ(GetKeyChar(), 0);
    EXPECT_TRUE(KeyWaiting());  // the scan code is still to come
    EXPECT_EQ(GetKeyChar(), 0x48);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, KeysArriveOnlyWhileInterruptsAreEnabled)
{
    ConsoleInit();
    DisableInterrupts();
    pc.TypeKey(Key::Esc);
    EXPECT_EQ(pc.BufferedKeys(), 0);
    EnableInterrupts();
    EXPECT_EQ(pc.BufferedKeys(), 1);
}

TEST_F(ConsoleTest, CtrlBreakEndsTheProgramWhileCtrlBreakExitIsSet)
{
    ConsoleInit();
    MoveCursor(1, 5);
    ConsoleAttr = 0x07;
    pc.TypeKey(Key::Char('x'));
    pc.PressCtrlBreak();
    pc.TypeKey(Key::Char('y'));
    EXPECT_EQ(ExitCodeOf([] { ConsoleWrite("abc"_mik); }), 255);
    EXPECT_EQ(pc.BufferedKeys(), 0);
    EXPECT_EQ(RowText(pc, 5, 1, 3), "^C ");
    EXPECT_EQ(pc.CursorRow(), 6);
    EXPECT_EQ(pc.CursorColumn(), 1);
}

TEST_F(ConsoleTest, CtrlBreakHasNoEffectWhenCtrlBreakExitIsClear)
{
    ConsoleInit();
    CtrlBreakExit = false;
    pc.PressCtrlBreak();
    EXPECT_EQ(ExitCodeOf([] { ConsoleWrite("abc"_mik); }), -1);
    EXPECT_TRUE(KeyWaiting());
    CtrlBreakExit = true;  // the break was consumed: setting the flag later does nothing
    EXPECT_EQ(ExitCodeOf([] { ConsoleWrite("d"_mik); }), -1);
}

TEST_F(ConsoleTest, StandardOutputGoesToTheConsoleAfterInit)
{
    ConsoleInit();
    MoveCursor(1, 10);
    int code = ExitCodeOf([] { HeapAlloc(HeapSize + 1); });
    EXPECT_EQ(code, 203);
    EXPECT_EQ(RowText(pc, 10, 1, 21), "Runtime error 203 at ");
    EXPECT_EQ(pc.Stdout, "");
}

TEST_F(ConsoleTest, SpeakerAndWaits)
{
    ConsoleInit();
    pc.Events.clear();
    SpeakerOn(1000);
    EXPECT_EQ(pc.TimerDivisor, 1193);
    EXPECT_EQ(pc.Port61 & 3, 3);
    SpeakerOff();
    EXPECT_EQ(pc.Port61 & 3, 0);
    size_t events = pc.Events.size();
    SpeakerOn(18);  // too low for the timer: ignored
    EXPECT_EQ(pc.Events.size(), events);
    WaitMs(100);
    EXPECT_EQ(pc.WaitedMicroseconds, 100000u);
}
