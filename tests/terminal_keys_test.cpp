// The terminal as keyboard and monitor: characters typed as BIOS key words,
// the cursor's visibility, and the size the emulated screen needs.
#include <gtest/gtest.h>
#include "platform/host/terminal/terminal.h"

TEST(TerminalKeys, CharactersToBiosKeys)
{
    // Several characters share a key: 13 and 10 both give Enter, 127 and 8 both give Backspace.
    // Control characters keep their letter's scan code, so 1 becomes 0x1E01, with the 0x1E of 'a'
    // above the code itself.
    struct Case {
        uint32_t Code;
        uint16_t BiosKey;
    } cases[] = {
        {13, 0x1C0D},  {10, 0x1C0D},  {27, 0x011B},  {' ', 0x3920}, {127, 0x0E08}, {8, 0x0E08},
        {9, 0x0F09},   {'1', 0x0231}, {'7', 0x0837}, {'0', 0x0B30}, {'a', 0x1E61}, {'A', 0x1E41},
        {'q', 0x1071}, {'p', 0x1970}, {'l', 0x266C}, {'z', 0x2C7A}, {'M', 0x324D}, {'-', 0x0C2D},
        {'+', 0x0D2B}, {'/', 0x352F}, {'?', 0x353F}, {'\\', 0x2B5C}, {'`', 0x2960}, {'"', 0x2822},
        {1, 0x1E01},   {26, 0x2C1A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyActionOf(c.Code), (KeyAction{KeyKind::Bios, c.BiosKey})) << "character " << std::oct << c.Code;
}

TEST(TerminalKeys, BreakAndCharactersThePcLacks)
{
    struct Case {
        uint32_t Code;
        KeyKind Kind;
    } cases[] = {
        {3, KeyKind::Break}, {0, KeyKind::None}, {0x0416, KeyKind::None} /* Ж */, {0xE9, KeyKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyActionOf(c.Code).Kind, c.Kind) << std::oct << c.Code;
}

// A zero word in the emulated PC's key queue stands for Ctrl-Break, so a character that produced
// it as an ordinary key would be taken for a break. Code 0 passes because its kind is None.
TEST(TerminalKeys, NoKeyTypesTheEmptyWordOfCtrlBreak)
{
    for (uint32_t code = 0; code < 0x10000; ++code) {
        KeyAction asChar = KeyActionOf(code);
        EXPECT_FALSE(asChar.Kind == KeyKind::Bios && asChar.BiosKey == 0) << "character " << code;
    }
}

TEST(TerminalKeys, PrintableAsciiKeepsItsCharacter)
{
    // The loop stops before 0x7F because 127 is Backspace, whose low byte is 8.
    for (uint32_t ch = 0x20; ch < 0x7F; ++ch) {
        KeyAction action = KeyActionOf(ch);
        EXPECT_EQ(action.Kind, KeyKind::Bios) << char(ch);
        EXPECT_EQ(action.BiosKey & 0xFF, ch) << char(ch);
    }
    // Both cases of a letter are one key.
    for (char lower = 'a'; lower <= 'z'; ++lower)
        EXPECT_EQ(KeyActionOf(lower).BiosKey >> 8, KeyActionOf(lower - 'a' + 'A').BiosKey >> 8) << lower;
}

// The same start line means different things on each display: 6 gives visibility 1 in colour but 2
// on monochrome, whose character cell has more scan lines. In colour the change falls between 3
// and 4. Hidden gives 0 whatever the shape.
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
    EXPECT_EQ(TooSmallNotice(20, 60), "KALDRO needs a terminal of at least 80x25; this one is\n60x20.\n"
                                      "Enlarge the window, or press Esc, q or Ctrl-C to leave.");
}

// In every window it is shown in, the notice's lines fit and break between
// words only: the same words in the same order, none cut.
TEST(TerminalSize, NoticeFitsEveryWindowBetweenWords)
{
    auto words = [](const std::string& text) {
        std::vector<std::string> found(1);
        for (char c : text)
            if (c == ' ' || c == '\n') {
                if (!found.back().empty())
                    found.emplace_back();
            } else {
                found.back() += c;
            }
        return found;
    };
    for (int columns = 12; columns < 80; ++columns)
        for (int rows : {5, 24}) {
            std::string notice = TooSmallNotice(rows, columns);
            std::string size = std::to_string(columns) + "x" + std::to_string(rows);
            EXPECT_EQ(words(notice), words("KALDRO needs a terminal of at least 80x25; this one is " + size +
                                           ". Enlarge the window, or press Esc, q or Ctrl-C to leave."))
                << size;
            size_t start = 0;
            for (size_t end; (end = notice.find('\n', start)) != std::string::npos || start < notice.size();
                 start = end + 1) {
                end = end == std::string::npos ? notice.size() : end;
                EXPECT_LE(static_cast<int>(end - start), columns) << size << ": " << notice;
                EXPECT_NE(notice[start], ' ') << size << ": " << notice;
            }
        }
}

TEST(TerminalSize, EscQAndCtrlCLeaveAtTheNotice)
{
    // Both q (0x1071) and Q (0x1051) leave, but 0x1011 has the same scan code and stays, so the
    // scan code alone cannot decide.
    struct Case {
        KeyAction Action;
        bool Leaves;
    } cases[] = {
        {{KeyKind::Bios, 0x011B}, true},  {{KeyKind::Bios, 0x1071}, true}, {{KeyKind::Bios, 0x1051}, true},
        {{KeyKind::Break, 0}, true},      {{KeyKind::Bios, 0x1C0D}, false}, {{KeyKind::Bios, 0x1011}, false},
        {{KeyKind::Bios, 0x4800}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeavesAtNotice(c.Action), c.Leaves) << std::hex << c.Action.BiosKey;
}
