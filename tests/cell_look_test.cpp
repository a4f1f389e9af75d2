// What the terminal shows for a cell: glyphs through the loaded font's code
// page, colours and blinking, the monochrome rules, and the rows printed into
// the normal screen at the end.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "platform/host/terminal/cell_look.h"
#include "system/mik.h"

// Follows a PC screen cell on its way to the terminal. LookOfCell turns a byte and its attribute
// into a glyph, PC colours and flags; from that look, SgrOf makes the escape parameters and
// DrawnCellOf the cell in the terminal's own colours. GlyphsAreMik and MonitorOf settle which
// character set and which attribute rules apply. The tests for the later steps build their looks
// by hand, so a failure points to one step; the last test runs whole screens through EndRowsText.
static std::string Utf8(char32_t cp)
{
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

// The glyphs of 16 bytes from `first` on, as UTF-8.
static std::string GlyphRow(uint8_t first, bool userFont)
{
    std::string out;
    // The counter is an int because the row from F0 ends at 256, a value a uint8_t never reaches.
    for (int b = first; b < first + 16; ++b)
        out += Utf8(LookOfCell(static_cast<uint8_t>(b), 0x07, userFont, true, Adapter::Vga).CodePoint);
    return out;
}

TEST(CellLookGlyphs, BuiltInFontShowsCodePage437)
{
    // The rows from 30 to 60 are not listed; the next test covers them in the table by requiring
    // ASCII codes to stand for themselves. Bytes 00, 20 and FF all show as blanks.
    struct Case {
        uint8_t First;
        const char* Glyphs;
    } cases[] = {
        {0x00, " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"}, {0x10, "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"},
        {0x20, " !\"#$%&'()*+,-./"}, {0x70, "pqrstuvwxyz{|}~⌂"},
        {0x80, "ÇüéâäàåçêëèïîìÄÅ"}, {0x90, "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"},
        {0xA0, "áíóúñÑªº¿⌐¬½¼¡«»"}, {0xB0, "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"},
        {0xC0, "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"}, {0xD0, "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"},
        {0xE0, "αßΓπΣσµτΦΘΩδ∞φε∩"}, {0xF0, "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlyphRow(c.First, false), c.Glyphs) << "bytes from " << std::hex << int(c.First);
}

TEST(CellLookGlyphs, CodePage437HasEachGlyphOnceAndAsciiAsItself)
{
    std::set<char16_t> seen;
    // 00 and FF stay out of the loop because they show as blanks, like 20, and are no glyphs of
    // their own.
    for (int b = 0x01; b <= 0xFE; ++b) {
        EXPECT_TRUE(seen.insert(Cp437CodePoints[b]).second) << "byte " << std::hex << b << " repeats a glyph";
        // 7F is left out of the ASCII check: this font shows a house there, not a control
        // character.
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(Cp437CodePoints[b], b);
        }
    }
}

TEST(CellLookGlyphs, UserFontShowsMik)
{
    // These two rows are spelled out as letters because the loop below only compares with the MIK
    // table and could not notice a mistake in the table itself.
    EXPECT_EQ(GlyphRow(0x80, true), "АБВГДЕЖЗИЙКЛМНОП");
    EXPECT_EQ(GlyphRow(0xB0, true), "рстуфхцчшщъыьэюя");
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(LookOfCell(static_cast<uint8_t>(b), 0x07, true, true, Adapter::Vga).CodePoint, MikCodePoints[b]);
    // The two fonts differ even in the ASCII range.
    EXPECT_EQ(LookOfCell('|', 0x07, true, true, Adapter::Vga).CodePoint, U'¦');
    EXPECT_EQ(LookOfCell('|', 0x07, false, true, Adapter::Vga).CodePoint, U'|');
}

TEST(CellLookGlyphs, CgaAndMdaShowMikFromTheirCharacterRom)
{
    // On VGA and EGA the ROM font means code page 437 and a loaded font means MIK. CGA and MDA
    // count as MIK with the ROM font alone.
    struct Case {
        Adapter Card;
        bool RomFont, Mik;
    } cases[] = {
        {Adapter::Vga, true, false}, {Adapter::Vga, false, true}, {Adapter::Ega, true, false},
        {Adapter::Ega, false, true}, {Adapter::Cga, true, true},  {Adapter::Mda, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlyphsAreMik(c.Card, c.RomFont), c.Mik) << "adapter " << int(c.Card) << " ROM font " << c.RomFont;
    // A VGA in the monochrome mode still shows its own font.
    EmulatedPc vga(Adapter::Vga);
    vga.SetMode(7);
    EXPECT_FALSE(GlyphsAreMik(vga));
    EXPECT_TRUE(GlyphsAreMik(EmulatedPc(Adapter::Cga)));
}

TEST(CellLookColours, AttributeGivesForegroundBackgroundAndBlink)
{
    // The top bit of the attribute has two meanings. 9F with blinking on is white on blue,
    // blinking; with blinking off the bit joins the background, which becomes 1 + 8 = 9.
    struct Case {
        uint8_t Attr;
        bool Blinking;
        Adapter Card;
        uint8_t Fg, Bg;
        bool Blink;
    } cases[] = {
        {0x07, true, Adapter::Vga, 7, 0, false},   {0x1F, true, Adapter::Vga, 15, 1, false},
        {0x9F, true, Adapter::Vga, 15, 1, true},   {0x9F, false, Adapter::Vga, 15, 9, false},
        {0xF0, false, Adapter::Vga, 0, 15, false}, {0xF0, true, Adapter::Vga, 0, 7, true},
        {0x4E, true, Adapter::Ega, 14, 4, false},  {0xCE, true, Adapter::Cga, 14, 4, true},
        {0x01, true, Adapter::Vga, 1, 0, false},   {0x70, true, Adapter::Cga, 0, 7, false},
    };
    for (const Case& c : cases) {
        CellLook look = LookOfCell('A', c.Attr, false, c.Blinking, c.Card);
        // Bold, underline and reverse stay false on colour adapters, even for a bright foreground
        // or for attribute 01, which a monochrome one underlines.
        CellLook expected{U'A', c.Fg, c.Bg, c.Blink, false, false, false};
        EXPECT_EQ(look, expected) << "attribute " << std::hex << int(c.Attr) << " blinking " << c.Blinking;
    }
}

TEST(CellLookColours, AnsiOrderOfPcColours)
{
    // The PC keeps blue in bit 0 and red in bit 2, ANSI the other way round, so those two bits
    // change places and the brightness bit stays. PC 3 (binary 011) becomes 6 (110), and 9 becomes
    // 12.
    const uint8_t ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (uint8_t pc = 0; pc < 16; ++pc)
        EXPECT_EQ(AnsiColourOf(pc), ansi[pc]) << "PC colour " << int(pc);
}

TEST(CellLookMonochrome, AttributeRules)
{
    // The intensity and blink bits are set aside when deciding whether a cell is hidden,
    // underlined or reversed: 08, 80 and 88 are hidden like 00, and 09 and 81 are underlined like
    // 01. With blinking off, the top bit changes nothing, so 87 looks like 07 and F0 like 70.
    struct Case {
        uint8_t Attr;
        bool Blinking;
        bool Visible, Bold, Underline, Blink, Reverse;
    } cases[] = {
        {0x00, true, false, false, false, false, false}, {0x08, true, false, false, false, false, false},
        {0x80, true, false, false, false, false, false}, {0x88, true, false, false, false, false, false},
        {0x80, false, false, false, false, false, false},
        {0x07, true, true, false, false, false, false},  {0x0F, true, true, true, false, false, false},
        {0x87, true, true, false, false, true, false},   {0x87, false, true, false, false, false, false},
        {0x70, true, true, false, false, false, true},   {0xF0, true, true, false, false, true, true},
        {0xF0, false, true, false, false, false, true},  {0x78, true, true, true, false, false, true},
        {0x01, true, true, false, true, false, false},   {0x09, true, true, true, true, false, false},
        {0x81, true, true, false, true, true, false},
        // Any other colours are plain: blue on blue is no underline, blue on
        // white no reverse video, a coloured background nothing.
        {0x11, true, true, false, false, false, false},  {0x71, true, true, false, false, false, false},
        {0x17, true, true, false, false, false, false},  {0x1E, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        CellLook look = LookOfCell('A', c.Attr, false, c.Blinking, Adapter::Mda);
        // A hidden cell becomes a space without flags, so 88 yields neither bold nor blink. The
        // colours are 7 on 0 whatever the attribute, since the flags carry all the difference.
        CellLook expected{c.Visible ? U'A' : U' ', 7, 0, c.Blink, c.Bold, c.Underline, c.Reverse};
        EXPECT_EQ(look, expected) << "attribute " << std::hex << int(c.Attr) << " blinking " << c.Blinking;
    }
}

TEST(CellLookMonochrome, ModeSevenIsMonochromeOnAnyAdapter)
{
    // The same PC is asked before and after the mode change, so the answer has to follow the
    // current mode and not just the adapter.
    EmulatedPc vga(Adapter::Vga);
    EXPECT_EQ(MonitorOf(vga), Adapter::Vga);
    vga.SetMode(7);
    EXPECT_EQ(MonitorOf(vga), Adapter::Mda);
    EXPECT_EQ(MonitorOf(EmulatedPc(Adapter::Mda)), Adapter::Mda);
    EXPECT_EQ(MonitorOf(EmulatedPc(Adapter::Cga)), Adapter::Cga);
}

TEST(CellLookSgr, ParametersByTerminalColours)
{
    auto colour = [](uint8_t fg, uint8_t bg, bool blink = false) { return CellLook{U'A', fg, bg, blink, false, false, false}; };
    // Foreground 7 and background 0 are the terminal's defaults and add no parameter, so 7 on 4,
    // blinking, is just 5;41. With 16 colours, 1 on 12 is 34;101, as PC 12 is ANSI 9. With 8
    // colours a bright background turns dark, giving 41, and a bright foreground becomes bold plus
    // its dark colour.
    struct Case {
        CellLook Look;
        int Colours;
        const char* Sgr;
    } cases[] = {
        {colour(7, 0), 16, ""},          {colour(7, 0), 8, ""},
        {colour(14, 0), 16, "93"},       {colour(14, 0), 8, "1;33"},      {colour(14, 0), 0, ""},
        {colour(15, 1), 16, "97;44"},    {colour(0, 7), 16, "30;47"},
        {colour(8, 0), 16, "90"},        {colour(8, 0), 8, "1;30"},
        {colour(1, 12), 16, "34;101"},   {colour(1, 12), 8, "34;41"},
        {colour(6, 3), 16, "33;46"},     {colour(5, 2), 8, "35;42"},
        {colour(7, 4, true), 16, "5;41"},
        {CellLook{U'A', 7, 0, false, true, true, false}, 0, "1;4"},
        {CellLook{U'A', 7, 0, true, false, false, true}, 16, "5;7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SgrOf(c.Look, c.Colours), c.Sgr)
            << "fg " << int(c.Look.Fg) << " bg " << int(c.Look.Bg) << " with " << c.Colours << " colours";
}

// The cell the terminal draws: ANSI colours by the terminal's colours, bright
// foregrounds as bold with 8, none and the look's own bold without colours.
TEST(CellLookDrawn, CellsByTerminalColours)
{
    // The look holds PC colour numbers and the drawn cell ANSI ones, so the two columns of the
    // table are not meant to match: 14 on 1 becomes 11 on 4.
    auto look = [](uint8_t fg, uint8_t bg, bool bold = false) { return CellLook{U'Ж', fg, bg, false, bold, false, false}; };
    auto drawn = [](uint8_t fg, uint8_t bg, bool bold) { return DrawnCell{U'Ж', fg, bg, bold, false, false, false}; };
    // Without colours both fields hold this marker. Brightness then does not turn into bold as it
    // does with 8 colours; only a bold already in the look stays.
    const uint8_t none = DrawnCell::NoColour;
    struct Case {
        CellLook Look;
        int Colours;
        DrawnCell Drawn;
    } cases[] = {
        {look(7, 0), 16, drawn(7, 0, false)},
        {look(14, 1), 16, drawn(11, 4, false)},    // yellow on blue: bright yellow (ANSI 11) on blue (ANSI 4)
        {look(14, 1), 8, drawn(3, 4, true)},       // bright as bold, on 8 colours the dark yellow
        {look(15, 9), 8, drawn(7, 4, true)},       // a bright background as its dark one
        {look(15, 9), 16, drawn(15, 12, false)},
        {look(6, 3), 16, drawn(3, 6, false)},      // brown and cyan swap places in ANSI's order
        {look(14, 1), 0, drawn(none, none, false)},
        {look(7, 0, true), 0, drawn(none, none, true)},  // monochrome intensity
        {CellLook{U'A', 7, 0, true, false, true, true}, 16, DrawnCell{U'A', 7, 0, false, true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawnCellOf(c.Look, c.Colours), c.Drawn)
            << "fg " << int(c.Look.Fg) << " bg " << int(c.Look.Bg) << " with " << c.Colours << " colours";
}

// An 80x25 screen as the emulated PC starts it: blanks in light grey on black.
static std::vector<uint8_t> BlankScreen()
{
    // 25 rows of 80 cells, two bytes each: the character, then its attribute.
    std::vector<uint8_t> cells(4000);
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x07;
    }
    return cells;
}

static void Put(std::vector<uint8_t>& cells, int column, int row, const std::string& bytes, uint8_t attr)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Columns and rows count from 1 and a row takes 160 bytes, so column 3 of row 2 is at 160
        // + 4 = 164.
        size_t at = static_cast<size_t>((row - 1) * 160 + (column - 1 + static_cast<int>(i)) * 2);
        cells[at] = static_cast<uint8_t>(bytes[i]);
        cells[at + 1] = attr;
    }
}

// The rows above the cursor as the normal screen gets them after the end:
// each case a few texts put on a blank screen, the cursor's row, the font,
// the adapter and the terminal's colours.
TEST(CellLookEndRows, RowsAboveTheCursorInTheirColours)
{
    struct Text {
        int Column, Row;
        // A std::string can hold the 0 byte that one case needs; that case gives its length, 3,
        // because a plain literal would end at the 0.
        std::string Bytes;
        uint8_t Attr;
    };
    struct Case {
        const char* What;
        std::vector<Text> Texts;
        // Counts from 1. Rows above it are printed even when blank, the cursor's own row only when
        // it holds something.
        int CursorRow;
        bool Mik;
        Adapter Monitor;
        int Colours;
        // A blank row is a bare newline; a row with content ends in a reset before it, even in
        // default colours. Within a row, a change from the default look needs only the new
        // parameters, as in 93 for A. A change between two other looks starts with 0 to drop the
        // old one, as in 0;91 for B, and a return to the default is the reset alone.
        std::string Expected;
    } cases[] = {
        {"farewell below a blank row, 16 colours", {{3, 2, "Bye", 0x0E}}, 3, false, Adapter::Vga, 16,
         "\n  \x1b[93mBye\x1b[0m\n"},
        {"farewell, 8 colours: bright as bold", {{3, 2, "Bye", 0x0E}}, 3, false, Adapter::Vga, 8,
         "\n  \x1b[1;33mBye\x1b[0m\n"},
        {"farewell, monochrome: intensity as bold", {{3, 2, "Bye", 0x0E}}, 3, false, Adapter::Mda, 0,
         "\n  \x1b[1mBye\x1b[0m\n"},
        {"nothing above the cursor's first row", {}, 1, false, Adapter::Vga, 16, ""},
        {"blank rows above the cursor", {}, 3, false, Adapter::Vga, 16, "\n\n"},
        {"the cursor's row when it holds something", {{1, 1, " Error executing DR.EXE", 0x07}}, 1, false,
         Adapter::Vga, 16, " Error executing DR.EXE\x1b[0m\n"},
        {"the row above the cursor", {{1, 1, " Error executing DR.EXE", 0x07}}, 2, false, Adapter::Vga, 16,
         " Error executing DR.EXE\x1b[0m\n"},
        {"trailing blanks go unless they show a background",
         {{1, 1, "AB", 0x07}, {3, 1, "   ", 0x17}, {1, 2, "CD", 0x07},
          {3, 2, std::string("\0\xFF ", 3), 0x0F},  // blank glyphs, bright, on black
          {80, 3, "Z", 0x07}},
         4, false, Adapter::Vga, 16, "AB\x1b[44m   \x1b[0m\nCD\x1b[0m\n" + std::string(79, ' ') + "Z\x1b[0m\n"},
        {"colours change within a row", {{1, 1, "A", 0x0E}, {2, 1, "B", 0x0C}, {3, 1, "C", 0x07}, {4, 1, "D", 0x1F}},
         2, false, Adapter::Vga, 16, "\x1b[93mA\x1b[0;91mB\x1b[0mC\x1b[97;44mD\x1b[0m\n"},
        {"glyphs through the MIK font", {{1, 1, "\x80\xAE\xC4", 0x07}}, 2, true, Adapter::Vga, 16,
         "Ао─\x1b[0m\n"},
        {"glyphs through the built-in font", {{1, 1, "\x80\xAE\xC4", 0x07}}, 2, false, Adapter::Vga, 16,
         "Ç«─\x1b[0m\n"},
        {"monochrome: reverse, underline, hidden",
         {{1, 1, "R", 0x70}, {2, 1, "U", 0x01}, {3, 1, "H", 0x00}, {4, 1, "X", 0x07}}, 2, false, Adapter::Mda, 0,
         "\x1b[7mR\x1b[0;4mU\x1b[0m X\x1b[0m\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from a new blank screen, so no text carries over from the one before.
        std::vector<uint8_t> cells = BlankScreen();
        for (const Text& t : c.Texts)
            Put(cells, t.Column, t.Row, t.Bytes, t.Attr);
        EXPECT_EQ(EndRowsText(cells, c.CursorRow, c.Mik, true, c.Monitor, c.Colours), c.Expected);
    }
}
