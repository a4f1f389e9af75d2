#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/video.h"

const uint8_t BorderStyles[15][7] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // blank
    {0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2D, 0x7C},  // + - |
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},  // solid blocks
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4, 0xB3},  // single
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4, 0xBA},  // single, double sides
    {0xDA, 0xBF, 0xC0, 0xD9, 0xCD, 0xCD, 0xB3},  // single, double top and bottom
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD, 0xBA},  // double
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD, 0xB3},  // double, single sides
    {0xC9, 0xBB, 0xC8, 0xBC, 0xC4, 0xC4, 0xBA},  // double, single top and bottom
    // MIK has Cyrillic at B3h, BAh, BBh, BCh and BFh, and those pieces elsewhere.
    {0xDA, 0xCF, 0xC0, 0xD9, 0xC4, 0xC4, 0xD3},
    {0xDA, 0xCF, 0xC0, 0xD9, 0xC4, 0xC4, 0xC7},
    {0xDA, 0xCF, 0xC0, 0xD9, 0xCD, 0xCD, 0xD3},
    {0xC9, 0xD7, 0xC8, 0xD8, 0xCD, 0xCD, 0xC7},
    {0xC9, 0xD7, 0xC8, 0xD8, 0xCD, 0xCD, 0xD3},
    {0xC9, 0xD7, 0xC8, 0xD8, 0xC4, 0xC4, 0xC7},
};

enum { TopLeft, TopRight, BottomLeft, BottomRight, TopLine, BottomLine, Sides };

void RepeatCharAt(uint8_t column, uint8_t row, uint8_t attr, uint8_t ch, uint8_t count)
{
    FillAt(column, row, attr, ch, count > 80 ? 1 : count);
}

void FillBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fg, uint8_t bg)
{
    if (right > 80)
        right = 80;
    uint8_t attr = MakeAttr(fg, bg);
    uint8_t n = static_cast<uint8_t>(right - left + 1);
    for (uint8_t row = top; row >= top && row <= bottom; ++row)
        RepeatCharAt(left, row, attr, ' ', n);
}

// The places in a style's row of the pieces of each kind of frame row: the
// first cell, the cells between and the last cell.
static const uint8_t RowPieces[3][3] = {
    {TopLeft, TopLine, TopRight}, {Sides, Sides, Sides}, {BottomLeft, BottomLine, BottomRight}};

// The frame's rows one after another: the top row, the side rows between,
// then the bottom row; a frame of one row gets the bottom row over the top.
// With `fill` the side rows are blank between their sides, as FillBox would
// leave them (clipped at column 80); without, the cells between stay as
// they are.
static void DrawRows(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr, uint8_t style,
                     bool fill)
{
    const uint8_t* piece = BorderStyles[style];
    uint8_t n = static_cast<uint8_t>(right - left - 1);
    uint8_t blanks = fill ? static_cast<uint8_t>((right > 81 ? 80 : right - 1) - left) : 0;
    uint8_t row = top;
    for (uint8_t kind = 0;; ++row) {
        const uint8_t* places = RowPieces[kind];
        RepeatCharAt(left, row, attr, piece[places[0]], 1);
        if (kind == 1)
            RepeatCharAt(static_cast<uint8_t>(left + 1), row, attr, ' ', blanks);
        else
            RepeatCharAt(static_cast<uint8_t>(left + 1), row, attr, piece[places[1]], n);
        RepeatCharAt(right, row, attr, piece[places[2]], 1);
        if (kind == 2)
            return;
        kind = row + 1 < bottom ? 1 : 2;
        if (kind == 2)
            row = static_cast<uint8_t>(bottom - 1);
    }
}

void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fg, uint8_t bg, uint8_t style)
{
    DrawRows(left, top, right, bottom, MakeAttr(fg, bg), style, false);
}

void DrawBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fg, uint8_t bg, uint8_t style)
{
    DrawRows(left, top, right, bottom, MakeAttr(fg, bg), style, true);
}

void CenterTitle(uint8_t left, uint8_t right, uint8_t row, uint8_t fg, uint8_t bg, TextRef title)
{
    int width = right - left + 1;
    uint8_t column = left;
    if (title.Len < width)
        column = static_cast<uint8_t>(left + (width - title.Len) / 2);
    WriteAtColour(column, row, fg, bg, title);
}

void WriteCentered(uint8_t width, bool newLine, TextRef text)
{
    uint8_t column = static_cast<uint8_t>(width / 2 - text.Len / 2);
    if (text.Len % 2 == 1)
        ++column;
    MoveCursor(column, CursorRow());
    ConsoleWrite(text);
    if (newLine)
        ConsoleNewLine();
}
