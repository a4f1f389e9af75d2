// Tests for the launcher's screen font (ScreenFont, generated from
// src/screen/font_glyphs.txt): the exact shapes other code relies on, box pieces
// that meet their neighbours, blocks and shades, and letters that stay apart
// and on their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "pc_test.h"
#include "screen/font.h"

namespace {

constexpr int Lines = 16;
constexpr int Columns = 8;

using Bitmap = std::array<uint8_t, Lines>;

std::string Hex(int code)
{
    const char* digits = "0123456789ABCDEF";
    return std::string{digits[(code >> 4) & 15], digits[code & 15]} + "h";
}

uint8_t Line(int code, int line) { return ScreenFontLines()[code * Lines + line]; }

bool PixelSet(int code, int column, int line) { return (Line(code, line) & (0x80 >> column)) != 0; }

Bitmap Glyph(int code)
{
    Bitmap lines{};
    for (int line = 0; line < Lines; ++line)
        lines[line] = Line(code, line);
    return lines;
}

bool IsBlank(int code) { return Glyph(code) == Bitmap{}; }

// Bit n set: the pixel in this column is set on scan line n.
uint16_t ColumnLines(int code, int column)
{
    uint16_t lines = 0;
    for (int line = 0; line < Lines; ++line)
        if (PixelSet(code, column, line))
            lines |= static_cast<uint16_t>(1u << line);
    return lines;
}

int PixelCount(int code)
{
    int count = 0;
    for (int line = 0; line < Lines; ++line)
        for (int column = 0; column < Columns; ++column)
            count += PixelSet(code, column, line);
    return count;
}

// First and last scan line with any pixel; -1 for a blank glyph.
int TopLine(int code)
{
    for (int line = 0; line < Lines; ++line)
        if (Line(code, line))
            return line;
    return -1;
}

int BottomLine(int code)
{
    for (int line = Lines - 1; line >= 0; --line)
        if (Line(code, line))
            return line;
    return -1;
}

// A run of scan lines first..last holding the same bits.
struct LineRun {
    int First, Last;
    uint8_t Bits;
};

// A glyph written the way it is usually described: runs of equal lines, all
// other lines 00. Later runs overwrite earlier ones.
Bitmap MakeBitmap(std::initializer_list<LineRun> runs)
{
    Bitmap lines{};
    for (const LineRun& run : runs)
        for (int line = run.First; line <= run.Last; ++line)
            lines[line] = run.Bits;
    return lines;
}

uint8_t Mirror(uint8_t bits)
{
    uint8_t mirrored = 0;
    for (int column = 0; column < Columns; ++column)
        if (bits & (0x80 >> column))
            mirrored |= static_cast<uint8_t>(1u << column);
    return mirrored;
}

struct ExactGlyph {
    int Code;
    const char* Name;
    Bitmap Lines;
};

void ExpectExactGlyphs(std::initializer_list<ExactGlyph> cases)
{
    for (const ExactGlyph& c : cases) {
        SCOPED_TRACE(Hex(c.Code) + " " + c.Name);
        for (int line = 0; line < Lines; ++line)
            EXPECT_EQ(Line(c.Code, line), c.Lines[line]) << "scan line " << line;
    }
}

// ---- Exact glyphs other code and the screen layout rely on ----

TEST(ScreenFontExactGlyphs, CapitalAAndDoubleCornerMatchTheirLines)
{
    ExpectExactGlyphs({
        {0x80, "Cyrillic A",
         {0x00, 0x00, 0x38, 0x6C, 0xC6, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
        {0x41, "Latin A",
         {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
        {0xC9, "double top-left corner",
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},
    });
}

TEST(ScreenFontExactGlyphs, RepeatedCodesShowTheSameGlyph)
{
    struct Alias {
        int Code, SameAs;
    };
    for (Alias a : {Alias{0xD5, 0x4E}, Alias{0xD6, 0x15}}) {
        SCOPED_TRACE(Hex(a.Code) + " repeats " + Hex(a.SameAs));
        EXPECT_EQ(Glyph(a.Code), Glyph(a.SameAs));
        EXPECT_FALSE(IsBlank(a.Code));
    }
}

// ---- Box pieces ----

TEST(ScreenFontBoxPieces, EveryPieceHasItsExactLines)
{
    const uint8_t V1 = 0x18;  // single vertical stroke, columns 3-4
    const uint8_t V2 = 0x36;  // double vertical stroke, columns 2-3 and 5-6
    ExpectExactGlyphs({
        {0xC4, "single horizontal", MakeBitmap({{7, 7, 0xFF}})},
        {0xD3, "single vertical", MakeBitmap({{0, 15, V1}})},
        {0xCD, "double horizontal", MakeBitmap({{5, 5, 0xFF}, {7, 7, 0xFF}})},
        {0xC7, "double vertical", MakeBitmap({{0, 15, V2}})},
        {0xDA, "single top-left", MakeBitmap({{7, 7, 0x1F}, {8, 15, V1}})},
        {0xCF, "single top-right", MakeBitmap({{7, 7, 0xF8}, {8, 15, V1}})},
        {0xC0, "single bottom-left", MakeBitmap({{0, 6, V1}, {7, 7, 0x1F}})},
        {0xD9, "single bottom-right", MakeBitmap({{0, 6, V1}, {7, 7, 0xF8}})},
        {0xC3, "single tee right", MakeBitmap({{0, 15, V1}, {7, 7, 0x1F}})},
        {0xD4, "single tee left", MakeBitmap({{0, 15, V1}, {7, 7, 0xF8}})},
        {0xC2, "single tee down", MakeBitmap({{7, 7, 0xFF}, {8, 15, V1}})},
        {0xC1, "single tee up", MakeBitmap({{0, 6, V1}, {7, 7, 0xFF}})},
        {0xC5, "single cross", MakeBitmap({{0, 15, V1}, {7, 7, 0xFF}})},
        {0xC9, "double top-left", MakeBitmap({{5, 5, 0x3F}, {6, 6, 0x30}, {7, 7, 0x37}, {8, 15, V2}})},
        {0xD7, "double top-right", MakeBitmap({{5, 5, 0xFE}, {6, 6, 0x06}, {7, 7, 0xF6}, {8, 15, V2}})},
        {0xC8, "double bottom-left", MakeBitmap({{0, 4, V2}, {5, 5, 0x37}, {6, 6, 0x30}, {7, 7, 0x3F}})},
        {0xD8, "double bottom-right", MakeBitmap({{0, 4, V2}, {5, 5, 0xF6}, {6, 6, 0x06}, {7, 7, 0xFE}})},
        {0xC6, "double tee left",
         MakeBitmap({{0, 4, V2}, {5, 5, 0xF6}, {6, 6, 0x06}, {7, 7, 0xF6}, {8, 15, V2}})},
        {0xCC, "double tee right",
         MakeBitmap({{0, 4, V2}, {5, 5, 0x37}, {6, 6, 0x30}, {7, 7, 0x37}, {8, 15, V2}})},
        {0xCA, "double tee up", MakeBitmap({{0, 4, V2}, {5, 5, 0xF7}, {6, 6, 0x00}, {7, 7, 0xFF}})},
        {0xCB, "double tee down", MakeBitmap({{5, 5, 0xFF}, {6, 6, 0x00}, {7, 7, 0xF7}, {8, 15, V2}})},
        {0xCE, "double cross",
         MakeBitmap({{0, 4, V2}, {5, 5, 0xF7}, {6, 6, 0x00}, {7, 7, 0xF7}, {8, 15, V2}})},
    });
}

enum class Stroke { None, Single, Double };

const char* StrokeName(Stroke s)
{
    return s == Stroke::None ? "none" : s == Stroke::Single ? "single" : "double";
}

// Which strokes leave a box piece through each edge of its cell.
struct BoxPiece {
    int Code;
    Stroke Top, Bottom, Left, Right;
};

constexpr Stroke N = Stroke::None;
constexpr Stroke S = Stroke::Single;
constexpr Stroke D = Stroke::Double;

const BoxPiece BoxPieces[] = {
    //  code   top bottom left right
    {0xC0, S, N, N, S},  // └
    {0xC1, S, N, S, S},  // ┴
    {0xC2, N, S, S, S},  // ┬
    {0xC3, S, S, N, S},  // ├
    {0xC4, N, N, S, S},  // ─
    {0xC5, S, S, S, S},  // ┼
    {0xC6, D, D, D, N},  // ╣
    {0xC7, D, D, N, N},  // ║
    {0xC8, D, N, N, D},  // ╚
    {0xC9, N, D, N, D},  // ╔
    {0xCA, D, N, D, D},  // ╩
    {0xCB, N, D, D, D},  // ╦
    {0xCC, D, D, N, D},  // ╠
    {0xCD, N, N, D, D},  // ═
    {0xCE, D, D, D, D},  // ╬
    {0xCF, N, S, S, N},  // ┐
    {0xD3, S, S, N, N},  // │
    {0xD4, S, S, S, N},  // ┤
    {0xD7, N, D, D, N},  // ╗
    {0xD8, D, N, D, N},  // ╝
    {0xD9, S, N, S, N},  // ┘
    {0xDA, N, S, N, S},  // ┌
};

// What the top or bottom scan line holds where a vertical stroke leaves.
uint8_t EdgeLineBits(Stroke s) { return s == Stroke::None ? 0x00 : s == Stroke::Single ? 0x18 : 0x36; }

// On which scan lines the left or right pixel column is set where a
// horizontal stroke leaves (bit n: line n).
uint16_t EdgeColumnLines(Stroke s)
{
    return s == Stroke::None ? 0 : s == Stroke::Single ? (1u << 7) : (1u << 5) | (1u << 7);
}

TEST(ScreenFontBoxPieces, StrokesLeaveThroughTheRightEdges)
{
    for (const BoxPiece& p : BoxPieces) {
        SCOPED_TRACE(Hex(p.Code));
        EXPECT_EQ(Line(p.Code, 0), EdgeLineBits(p.Top)) << "top edge should be " << StrokeName(p.Top);
        EXPECT_EQ(Line(p.Code, 15), EdgeLineBits(p.Bottom)) << "bottom edge should be " << StrokeName(p.Bottom);
        EXPECT_EQ(ColumnLines(p.Code, 0), EdgeColumnLines(p.Left)) << "left edge should be " << StrokeName(p.Left);
        EXPECT_EQ(ColumnLines(p.Code, 7), EdgeColumnLines(p.Right))
            << "right edge should be " << StrokeName(p.Right);
    }
}

TEST(ScreenFontBoxPieces, NeighboursWithMatchingStrokesJoin)
{
    for (const BoxPiece& left : BoxPieces)
        for (const BoxPiece& right : BoxPieces) {
            if (left.Right == Stroke::None || left.Right != right.Left)
                continue;
            SCOPED_TRACE(Hex(left.Code) + " left of " + Hex(right.Code));
            // Line 7 carries every horizontal stroke, single or double.
            EXPECT_TRUE(PixelSet(left.Code, 7, 7));
            EXPECT_TRUE(PixelSet(right.Code, 0, 7));
            EXPECT_EQ(ColumnLines(left.Code, 7), ColumnLines(right.Code, 0));
        }
    for (const BoxPiece& upper : BoxPieces)
        for (const BoxPiece& lower : BoxPieces) {
            if (upper.Bottom == Stroke::None || upper.Bottom != lower.Top)
                continue;
            SCOPED_TRACE(Hex(upper.Code) + " above " + Hex(lower.Code));
            EXPECT_NE(Line(upper.Code, 15), 0);
            EXPECT_EQ(Line(upper.Code, 15), Line(lower.Code, 0));
        }
}

// ---- Blocks and shades ----

TEST(ScreenFontBlocks, BlocksFillTheirPartOfTheCell)
{
    ExpectExactGlyphs({
        {0xDB, "full block", MakeBitmap({{0, 15, 0xFF}})},
        {0xDC, "lower half", MakeBitmap({{7, 15, 0xFF}})},
        {0xDF, "upper half", MakeBitmap({{0, 6, 0xFF}})},
        {0xDD, "left half", MakeBitmap({{0, 15, 0xF0}})},
        {0xDE, "right half", MakeBitmap({{0, 15, 0x0F}})},
    });
}

TEST(ScreenFontBlocks, OppositeHalvesMakeAFullCell)
{
    struct Halves {
        int A, B;
    };
    for (Halves h : {Halves{0xDC, 0xDF}, Halves{0xDD, 0xDE}}) {
        SCOPED_TRACE(Hex(h.A) + " and " + Hex(h.B));
        for (int line = 0; line < Lines; ++line) {
            EXPECT_EQ(Line(h.A, line) & Line(h.B, line), 0) << "overlap on line " << line;
            EXPECT_EQ(Line(h.A, line) | Line(h.B, line), 0xFF) << "gap on line " << line;
        }
    }
}

TEST(ScreenFontShades, ShadesGetDarkerAndTileAcrossCells)
{
    struct Shade {
        int Code;
        int MinPixels, MaxPixels;  // out of 128
    };
    const Shade shades[] = {{0xD0, 16, 48}, {0xD1, 64, 64}, {0xD2, 80, 112}};
    int previous = 0;
    for (const Shade& s : shades) {
        SCOPED_TRACE(Hex(s.Code));
        int pixels = PixelCount(s.Code);
        EXPECT_GE(pixels, s.MinPixels);
        EXPECT_LE(pixels, s.MaxPixels);
        EXPECT_GT(pixels, previous) << "each shade must be darker than the one before";
        previous = pixels;
        for (int line = 0; line < Lines; ++line) {
            uint8_t bits = Line(s.Code, line);
            EXPECT_NE(bits, 0x00) << "a dot pattern covers every line; line " << line;
            EXPECT_NE(bits, 0xFF) << "line " << line;
            // The pattern repeats every 2 lines and 4 columns, so it runs on
            // unbroken into the cells above, below and beside.
            EXPECT_EQ(bits, Line(s.Code, (line + 2) % Lines)) << "line " << line;
            EXPECT_EQ(bits, static_cast<uint8_t>((bits << 4) | (bits >> 4))) << "line " << line;
        }
    }
}

// ---- Button markers ----

TEST(ScreenFontMarkers, RightTriangleIsASymmetricArrowheadPointingRight)
{
    const int code = 0x10;
    std::vector<int> widths;
    for (int line = 0; line < Lines; ++line) {
        uint8_t bits = Line(code, line);
        if (!bits)
            continue;
        int width = 0;
        while (width < Columns && (bits & (0x80 >> width)))
            ++width;
        EXPECT_EQ(bits, static_cast<uint8_t>(0xFF << (Columns - width)))
            << "line " << line << " must be one run from the left edge";
        widths.push_back(width);
    }
    ASSERT_GE(widths.size(), 5u);
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(widths[i], widths[widths.size() - 1 - i]) << "not symmetric at its line " << i;
    for (size_t i = 1; i <= widths.size() / 2; ++i)
        EXPECT_GT(widths[i], widths[i - 1]) << "must widen towards the middle";
    EXPECT_GE(widths[widths.size() / 2], 6) << "the tip must reach the right part of the cell";
    EXPECT_EQ(BottomLine(code) - TopLine(code) + 1, static_cast<int>(widths.size())) << "no gap lines";
}

TEST(ScreenFontMarkers, LeftTriangleMirrorsTheRightOne)
{
    for (int line = 0; line < Lines; ++line)
        EXPECT_EQ(Line(0x11, line), Mirror(Line(0x10, line))) << "line " << line;
}

// ---- Which glyphs are blank, and which must all differ ----

TEST(ScreenFontGlyphSet, OnlyTheBlankCodesAreBlank)
{
    for (int code = 0; code < 256; ++code) {
        bool shouldBeBlank = code == 0x00 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(IsBlank(code), shouldBeBlank) << Hex(code);
    }
}

TEST(ScreenFontGlyphSet, GlyphsInEachGroupAllDiffer)
{
    struct Group {
        int First, Last;
        const char* Name;
    };
    const Group groups[] = {
        {0x01, 0x1F, "symbols"},
        {0x21, 0x7E, "printable ASCII"},
        {0x80, 0xBF, "Cyrillic letters"},
        {0xE0, 0xFE, "Greek letters and signs"},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.Name);
        for (int a = g.First; a <= g.Last; ++a)
            for (int b = a + 1; b <= g.Last; ++b)
                EXPECT_NE(Glyph(a), Glyph(b)) << Hex(a) << " and " << Hex(b) << " look the same";
    }
}

TEST(ScreenFontGlyphSet, CyrillicLettersDifferFromLatinLookalikes)
{
    struct Pair {
        int Cyrillic, Latin;
    };
    const Pair pairs[] = {
        {0x80, 0x41},  // А A
        {0x81, 0x36},  // Б 6
        {0x87, 0x33},  // З 3
        {0x88, 0x4E},  // И N
        {0x8B, 0x4A},  // Л J
        {0x8F, 0x48},  // П H
        {0x93, 0x59},  // У Y
        {0x97, 0x34},  // Ч 4
        {0x9C, 0x62},  // Ь b
        {0x9F, 0x52},  // Я R
        {0xA1, 0x36},  // б 6
        {0xA2, 0x42},  // в B
        {0xA3, 0x72},  // г r
        {0xA8, 0x75},  // и u
        {0xAA, 0x6B},  // к k
        {0xAD, 0x48},  // н H
        {0xAF, 0x6E},  // п n
        {0xB2, 0x54},  // т T
        {0xBC, 0x62},  // ь b
        {0xBF, 0x52},  // я R
    };
    for (Pair p : pairs)
        EXPECT_NE(Glyph(p.Cyrillic), Glyph(p.Latin)) << Hex(p.Cyrillic) << " copies " << Hex(p.Latin);
}

// ---- Where letters sit in the cell ----

bool IsLetterOrDigit(int code)
{
    return (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A) || (code >= 0x61 && code <= 0x7A) ||
           (code >= 0x80 && code <= 0xBF);
}

bool IsCapitalOrDigit(int code)
{
    return (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A) || (code >= 0x80 && code <= 0x9F);
}

bool HasDescender(int code)
{
    switch (code) {
    case 0x51:  // Q
    case 0x67: case 0x6A: case 0x70: case 0x71: case 0x79:  // g j p q y
    case 0x84: case 0x96: case 0x99:  // Д Ц Щ
    case 0xA4: case 0xB0: case 0xB3: case 0xB4: case 0xB6: case 0xB9:  // д р у ф ц щ
        return true;
    default:
        return false;
    }
}

const int CapitalShortI = 0x89;  // Й: its breve rises above the capital line

TEST(ScreenFontLetters, LettersAndDigitsKeepTheRightColumnBlank)
{
    for (int code = 0; code < 256; ++code) {
        if (IsLetterOrDigit(code)) {
            EXPECT_EQ(ColumnLines(code, 7), 0) << Hex(code) << " would touch the next character";
        }
    }
}

TEST(ScreenFontLetters, LettersStandOnTheBaselineAndOnlyDescendersGoBelow)
{
    for (int code = 0; code < 256; ++code) {
        if (!IsLetterOrDigit(code))
            continue;
        SCOPED_TRACE(Hex(code));
        EXPECT_NE(Line(code, 11), 0) << "nothing on the baseline (scan line 11)";
        if (HasDescender(code)) {
            EXPECT_GE(BottomLine(code), 12);
            EXPECT_LE(BottomLine(code), 14);
        } else {
            EXPECT_EQ(BottomLine(code), 11);
        }
        if (code == CapitalShortI) {
            EXPECT_LE(TopLine(code), 1);
        } else if (IsCapitalOrDigit(code)) {
            EXPECT_EQ(TopLine(code), 2) << "capitals and digits start on scan line 2";
        } else {
            EXPECT_GE(TopLine(code), 2);
        }
    }
}

TEST(ScreenFontLetters, TextGlyphsLeaveTheOuterScanLinesBlank)
{
    for (int code = 0x21; code <= 0xBF; ++code) {
        if (code != CapitalShortI) {
            EXPECT_EQ(Line(code, 0), 0) << Hex(code) << " touches the line above";
        }
        EXPECT_EQ(Line(code, 15), 0) << Hex(code) << " touches the line below";
    }
}

// ---- The 14-line form an EGA gets ----

// An EGA shows 25 rows of 14 scan lines: it gets every glyph's lines 1 to 14.
// Lines 0 and 15 may hold only what lines 1 and 14 carry on to the cell's
// edge (strokes and blocks that join the cells above and below), so nothing
// drawn is lost; the shades repeat every 2 lines and so tile in any 14 of them.
// The capital Й keeps the lower line of its breve.
TEST(ScreenFontEgaForm, TheDroppedLinesHoldNothingLinesOneAnd14DoNotCarry)
{
    const int shades[] = {0xD0, 0xD1, 0xD2};
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(Hex(code));
        if (std::find(std::begin(shades), std::end(shades), code) != std::end(shades))
            continue;
        if (code == CapitalShortI) {
            EXPECT_NE(Line(code, 1), 0) << "the breve keeps a line";
        } else {
            EXPECT_TRUE(Line(code, 0) == 0 || Line(code, 0) == Line(code, 1)) << "line 0 would be lost";
        }
        EXPECT_TRUE(Line(code, 15) == 0 || Line(code, 15) == Line(code, 14)) << "line 15 would be lost";
    }
}

}  // namespace
