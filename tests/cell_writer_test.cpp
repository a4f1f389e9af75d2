// The cell writer: the exact bytes from one screen to the next, with an
// xterm's sequences.
#include <gtest/gtest.h>
#include "platform/host/terminal/cell_writer.h"

namespace {

TerminalSequences Xterm()
{
    TerminalSequences seq;
    seq.Cup = "\x1B[%i%p1%d;%p2%dH";
    seq.Cuf = "\x1B[%p1%dC";
    seq.Cr = "\r";
    seq.Sgr0 = "\x1B(B\x1B[m";
    seq.Bold = "\x1B[1m";
    seq.Underline = "\x1B[4m";
    seq.Blink = "\x1B[5m";
    seq.Reverse = "\x1B[7m";
    seq.Setaf = "\x1B[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    seq.Setab = "\x1B[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    return seq;
}

DrawnCell Cell(char32_t glyph, uint8_t fg, uint8_t bg, bool bold = false)
{
    DrawnCell cell;
    cell.CodePoint = glyph;
    cell.Fg = fg;
    cell.Bg = bg;
    cell.Bold = bold;
    return cell;
}

// A screen of blanks, white on blue.
std::vector<DrawnCell> Blank() { return std::vector<DrawnCell>(25 * 80, Cell(U' ', 15, 4)); }

// A 28-cell button at row, column 9: the current one blue on white between
// its markers, another black on light grey.
void Button(std::vector<DrawnCell>& cells, int row, const std::u32string& caption, bool current)
{
    std::u32string text = (current ? U"►" : U" ") + std::u32string(4, U' ') + caption;
    text += std::u32string(27 - text.size(), U' ') + (current ? U"◄" : U" ");
    for (size_t i = 0; i < text.size(); ++i)
        cells[static_cast<size_t>(row * 80 + 9) + i] = current ? Cell(text[i], 4, 15) : Cell(text[i], 0, 7);
}

TEST(CellWriter, MovingTheHighlightWritesTheTwoButtonsAndNothingAfter)
{
    CellWriter writer(Xterm());
    std::vector<DrawnCell> cells = Blank();
    Button(cells, 6, U"Prince Of Persia 1", true);
    Button(cells, 8, U"Wing Commander 1-2", false);
    std::string out;
    writer.Write(cells, out);
    EXPECT_EQ(out.rfind("\x1B[1;1H\x1B(B\x1B[m\x1B[97;44m ", 0), 0u) << "a first frame starts from the normal rendition";

    out.clear();
    writer.Write(cells, out);
    EXPECT_EQ(out, "") << "an unchanged screen writes nothing";

    Button(cells, 6, U"Prince Of Persia 1", false);
    Button(cells, 8, U"Wing Commander 1-2", true);
    out.clear();
    writer.Write(cells, out);
    EXPECT_EQ(out, "\x1B[7;10H\x1B[30;47m     Prince Of Persia 1     "
                   "\x1B[9;10H\x1B[34;107m►    Wing Commander 1-2    ◄");

    // The next move starts on the row the last one ended on: along it from
    // the row's start.
    Button(cells, 8, U"Wing Commander 1-2", false);
    Button(cells, 10, U"Commander Keen 4-6", true);
    out.clear();
    writer.Write(cells, out);
    EXPECT_EQ(out, "\r\x1B[9C\x1B[30;47m     Wing Commander 1-2     "
                   "\x1B[11;10H\x1B[34;107m►    Commander Keen 4-6    ◄");
}

// A direct-colour description (xterm-direct) takes the colour as 0xRRGGBB,
// where a palette number would be a shade of blue near black: the 16
// colours go as the VGA shows them.
TEST(CellWriter, DirectColourGetsTheColoursAsRgb)
{
    TerminalSequences seq = Xterm();
    seq.Setaf = "\x1B[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
    seq.Setab = "\x1B[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
    seq.DirectColour = true;
    struct Case {
        uint8_t Fg, Bg;
        std::string Bytes;
    } cases[] = {
        {15, 4, "\x1B[38:2::255:255:255m\x1B[48:2::0:0:170m"},  // white on blue: the main menu's frame
        {14, 4, "\x1B[38:2::85:255:255m\x1B[48:2::0:0:170m"},
        {0, 7, "\x1B[30m\x1B[48:2::170:170:170m"},              // black is 0 either way
        {11, 9, "\x1B[38:2::255:255:85m\x1B[48:2::255:85:85m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Fg) + " on " + std::to_string(c.Bg));
        CellWriter writer(seq);
        std::string out;
        writer.Write(std::vector<DrawnCell>(25 * 80, Cell(U'x', c.Fg, c.Bg)), out);
        EXPECT_EQ(out.substr(0, 12 + c.Bytes.size()), "\x1B[1;1H\x1B(B\x1B[m" + c.Bytes);
    }
}

TEST(CellWriter, MovesTheShortestWayAndWritesSmallGapsAgain)
{
    CellWriter writer(Xterm());
    std::vector<DrawnCell> cells = Blank();
    std::string out;
    writer.Write(cells, out);
    struct Case {
        std::vector<int> Columns;  // changed on row 3
        std::string Bytes;
    } cases[] = {
        {{5}, "\x1B[4;6Hx"},
        {{5, 7}, "\x1B[4;6Hx x"},             // one unchanged cell is cheaper than a move
        {{5, 40}, "\x1B[4;6Hx\x1B[34Cx"},     // along the row
        {{79}, "\x1B[4;80Hx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        writer.Forget();  // each from a fresh frame, the cursor unknown
        writer.Write(cells, out);
        std::vector<DrawnCell> next = cells;
        for (int column : c.Columns)
            next[static_cast<size_t>(3 * 80 + column)].CodePoint = U'x';
        out.clear();
        writer.Write(next, out);
        EXPECT_EQ(out, c.Bytes);
    }
    // Past the last column the cursor is not trusted: by address.
    writer.Forget();
    writer.Write(cells, out);
    std::vector<DrawnCell> next = cells;
    next[3 * 80 + 79].CodePoint = U'x';
    next[4 * 80 + 0].CodePoint = U'y';
    out.clear();
    writer.Write(next, out);
    EXPECT_EQ(out, "\x1B[4;80Hx\x1B[5;1Hy");
}

TEST(CellWriter, RenditionsGoOffTogetherWithTheColours)
{
    CellWriter writer(Xterm());
    std::vector<DrawnCell> cells = Blank();
    std::string out;
    writer.Write(cells, out);
    cells[0] = Cell(U'A', 11, 4, true);
    cells[1] = Cell(U'B', 11, 4, false);
    out.clear();
    writer.Write(cells, out);
    EXPECT_EQ(out, "\x1B[1;1H\x1B[1;93mA\x1B[0;93;44mB") << "in one sequence each, sgr0 as its parameter 0";

    out.clear();
    writer.Reset(out);
    EXPECT_EQ(out, "\x1B(B\x1B[m");
    out.clear();
    writer.Reset(out);
    EXPECT_EQ(out, "") << "already normal";
}

TEST(CellWriter, ForgetsAndLeavesAScrollingCornerAlone)
{
    TerminalSequences seq = Xterm();
    seq.BottomRightScrolls = true;
    CellWriter writer(seq);
    std::vector<DrawnCell> cells = Blank();
    std::string out;
    writer.Write(cells, out);
    EXPECT_EQ(out.find("\x1B[25;80H"), std::string::npos) << "the bottom-right cell is written";
    cells[25 * 80 - 1].CodePoint = U'x';
    out.clear();
    writer.Write(cells, out);
    EXPECT_EQ(out, "");
    writer.Forget();
    out.clear();
    writer.Write(cells, out);
    EXPECT_GT(out.size(), 2000u) << "everything again";
}

// An xterm that can also clear, repeat and erase characters, in the current
// background.
TerminalSequences XtermThatErases()
{
    TerminalSequences seq = Xterm();
    seq.Clear = "\x1B[H\x1B[2J";
    seq.Rep = "%p1%c\x1B[%p2%{1}%-%db";
    seq.Ech = "\x1B[%p1%dX";
    seq.BackColourErase = true;
    return seq;
}

TEST(CellWriter, AnUnknownScreenIsClearedInTheBackgroundThatLeavesLeastToWrite)
{
    std::vector<DrawnCell> cells = Blank();
    cells[2 * 80 + 3] = Cell(U'A', 0, 7);
    std::string out;
    CellWriter writer(XtermThatErases());
    writer.Write(cells, out);
    EXPECT_EQ(out, "\x1B(B\x1B[m\x1B[97;44m\x1B[H\x1B[2J\x1B[3;4H\x1B[30;47mA");

    // Erasing in the default background only: every row is drawn, its blanks
    // as one repeated.
    TerminalSequences plain = XtermThatErases();
    plain.BackColourErase = false;
    CellWriter other(plain);
    out.clear();
    other.Write(cells, out);
    EXPECT_EQ(out.rfind("\x1B(B\x1B[m\x1B[H\x1B[2J\x1B[97;44m \x1B[79b\x1B[2;1H \x1B[79b", 0), 0u) << out.substr(0, 60);
}

std::string Times(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

TEST(CellWriter, GoesDownByLineFeedsWhereShorter)
{
    TerminalSequences seq = XtermThatErases();
    seq.Cud1.assign(1, '\n');  // not = "\n", on which GCC 12 at -O3 warns of an overlap there is not
    CellWriter writer(seq);
    std::vector<DrawnCell> cells = Blank();
    std::string out;
    writer.Write(cells, out);
    cells[3 * 80 + 5] = Cell(U'x', 15, 4);
    cells[5 * 80 + 6] = Cell(U'y', 15, 4);
    cells[9 * 80 + 7] = Cell(U'z', 15, 4);
    out.clear();
    writer.Write(cells, out);
    EXPECT_EQ(out, "\x1B[4;6Hx\n\ny\x1B[10;8Hz") << "two rows down in the same column; four by address";
}

TEST(CellWriter, RunsAreRepeatedOrErasedWhereThatIsShorter)
{
    struct Case {
        const char* What;
        DrawnCell Cell;  // written into columns 5 to 14 of row 3
        std::string Bytes;
    } cases[] = {
        {"an ASCII glyph repeated", Cell(U'x', 15, 4), "\x1B[4;6Hx\x1B[9b"},
        {"other glyphs written out (rep takes one byte)", Cell(U'═', 15, 4),
         "\x1B[4;6H" + Times("═", 10)},
        {"blanks of another background erased", Cell(U' ', 15, 7), "\x1B[4;6H\x1B[47m\x1B[10X"},
        {"blanks of another foreground look the same", Cell(U' ', 0, 4), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        CellWriter writer(XtermThatErases());
        std::vector<DrawnCell> cells = Blank();
        std::string out;
        writer.Write(cells, out);
        for (int column = 5; column < 15; ++column)
            cells[static_cast<size_t>(3 * 80 + column)] = c.Cell;
        out.clear();
        writer.Write(cells, out);
        EXPECT_EQ(out, c.Bytes);
    }
}

}  // namespace
