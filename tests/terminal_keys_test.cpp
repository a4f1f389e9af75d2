// The terminal as keyboard and monitor: keys read from curses as BIOS key
// words, the cursor's visibility, and the size the emulated screen needs.
#include <gtest/gtest.h>
#include "platform/host/terminal.h"
#include <curses.h>  // last: it defines macros such as `clear` and `timeout`

TEST(TerminalKeys, KeyCodesAndCharactersToBiosKeys)
{
    struct Case {
        bool IsKeyCode;
        uint32_t Code;
        uint16_t BiosKey;
    } cases[] = {
        {true, KEY_UP, 0x4800},      {true, KEY_DOWN, 0x5000},    {true, KEY_LEFT, 0x4B00},
        {true, KEY_RIGHT, 0x4D00},   {true, KEY_HOME, 0x4700},    {true, KEY_END, 0x4F00},
        {true, KEY_PPAGE, 0x4900},   {true, KEY_NPAGE, 0x5100},   {true, KEY_IC, 0x5200},
        {true, KEY_DC, 0x5300},      {true, KEY_F(1), 0x3B00},    {true, KEY_F(2), 0x3C00},
        {true, KEY_F(10), 0x4400},   {true, KEY_F(11), 0x8500},   {true, KEY_F(12), 0x8600},
        {true, KEY_BACKSPACE, 0x0E08}, {true, KEY_ENTER, 0x1C0D}, {true, KEY_BTAB, 0x0F00},
        {true, KEY_A1, 0x4700},      {true, KEY_C3, 0x5100},
        {false, 13, 0x1C0D},         {false, 10, 0x1C0D},         {false, 27, 0x011B},
        {false, ' ', 0x3920},        {false, 127, 0x0E08},        {false, 8, 0x0E08},
        {false, 9, 0x0F09},          {false, '1', 0x0231},        {false, '7', 0x0837},
        {false, '0', 0x0B30},        {false, 'a', 0x1E61},        {false, 'A', 0x1E41},
        {false, 'q', 0x1071},        {false, 'p', 0x1970},        {false, 'l', 0x266C},
        {false, 'z', 0x2C7A},        {false, 'M', 0x324D},        {false, '-', 0x0C2D},
        {false, '+', 0x0D2B},        {false, '/', 0x352F},        {false, '?', 0x353F},
        {false, '\\', 0x2B5C},       {false, '`', 0x2960},        {false, '"', 0x2822},
        {false, 1, 0x1E01},          {false, 26, 0x2C1A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyActionOf(c.IsKeyCode, c.Code), (KeyAction{KeyKind::Bios, c.BiosKey}))
            << (c.IsKeyCode ? "key code " : "character ") << std::oct << c.Code;
}

TEST(TerminalKeys, BreakResizeAndKeysThePcLacks)
{
    struct Case {
        bool IsKeyCode;
        uint32_t Code;
        KeyKind Kind;
    } cases[] = {
        {false, 3, KeyKind::Break},       {true, KEY_RESIZE, KeyKind::Resize},
        {false, 0, KeyKind::None},        {false, 0x0416, KeyKind::None},  // Ж
        {false, 0xE9, KeyKind::None},     {true, KEY_MOUSE, KeyKind::None},
        {true, KEY_F(13), KeyKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyActionOf(c.IsKeyCode, c.Code).Kind, c.Kind) << std::oct << c.Code;
}

TEST(TerminalKeys, NoKeyTypesTheEmptyWordOfCtrlBreak)
{
    for (uint32_t code = 0; code < 0x10000; ++code) {
        KeyAction asChar = KeyActionOf(false, code);
        EXPECT_FALSE(asChar.Kind == KeyKind::Bios && asChar.BiosKey == 0) << "character " << code;
    }
    for (uint32_t code = KEY_MIN; code <= KEY_MAX; ++code) {
        KeyAction asKey = KeyActionOf(true, code);
        EXPECT_FALSE(asKey.Kind == KeyKind::Bios && asKey.BiosKey == 0) << "key code " << std::oct << code;
    }
}

TEST(TerminalKeys, PrintableAsciiKeepsItsCharacter)
{
    for (uint32_t ch = 0x20; ch < 0x7F; ++ch) {
        KeyAction action = KeyActionOf(false, ch);
        EXPECT_EQ(action.Kind, KeyKind::Bios) << char(ch);
        EXPECT_EQ(action.BiosKey & 0xFF, ch) << char(ch);
    }
    // Both cases of a letter are one key.
    for (char lower = 'a'; lower <= 'z'; ++lower)
        EXPECT_EQ(KeyActionOf(false, lower).BiosKey >> 8, KeyActionOf(false, lower - 'a' + 'A').BiosKey >> 8) << lower;
}

TEST(TerminalCursor, VisibilityFromTheBiosShape)
{
    struct Case {
        bool Hidden;
        uint8_t Start;
        bool Monochrome;
        int Visibility;
    } cases[] = {
        {true, 6, false, 0},  {true, 0, true, 0},
        {false, 6, false, 1}, {false, 4, false, 1}, {false, 3, false, 2}, {false, 0, false, 2},
        {false, 11, true, 1}, {false, 12, true, 1}, {false, 8, true, 1},  {false, 6, true, 2},
        {false, 0, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorVisibilityOf(c.Hidden, c.Start, c.Monochrome), c.Visibility)
            << "start " << int(c.Start) << (c.Monochrome ? " mono" : " colour") << (c.Hidden ? " hidden" : "");
}

TEST(TerminalSize, EmulatedScreenNeedsEightyByTwentyFive)
{
    struct Case {
        int Rows, Columns;
        bool TooSmall;
    } cases[] = {{25, 80, false}, {50, 200, false}, {24, 80, true}, {25, 79, true}, {10, 40, true}};
    for (const Case& c : cases)
        EXPECT_EQ(TerminalTooSmall(c.Rows, c.Columns), c.TooSmall) << c.Columns << "x" << c.Rows;
    EXPECT_EQ(TooSmallNotice(20, 70), "KALDRO needs a terminal of at least 80x25; this one is 70x20.\n"
                                      "Enlarge the window, or press Esc, q or Ctrl-C to leave.");
}

TEST(TerminalSize, EscQAndCtrlCLeaveAtTheNotice)
{
    struct Case {
        KeyAction Action;
        bool Leaves;
    } cases[] = {
        {{KeyKind::Bios, 0x011B}, true},  {{KeyKind::Bios, 0x1071}, true}, {{KeyKind::Bios, 0x1051}, true},
        {{KeyKind::Break, 0}, true},      {{KeyKind::Bios, 0x1C0D}, false}, {{KeyKind::Bios, 0x1011}, false},
        {{KeyKind::Bios, 0x4800}, false}, {{KeyKind::Resize, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeavesAtNotice(c.Action), c.Leaves) << std::hex << c.Action.BiosKey;
}
