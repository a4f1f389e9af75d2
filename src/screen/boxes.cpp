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

void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fg, uint8_t bg, uint8_t style)
{
    uint8_t attr = MakeAttr(fg, bg);
    const uint8_t* piece = BorderStyles[style];
    uint8_t n = static_cast<uint8_t>(right - left - 1);
    uint8_t inside = static_cast<uint8_t>(left + 1);
    RepeatCharAt(left, top, attr, piece[TopLeft], 1);
    RepeatCharAt(inside, top, attr, piece[TopLine], n);
    RepeatCharAt(right, top, attr, piece[TopRight], 1);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        RepeatCharAt(left, static_cast<uint8_t>(row), attr, piece[Sides], 1);
        RepeatCharAt(right, static_cast<uint8_t>(row), attr, piece[Sides], 1);
    }
    RepeatCharAt(left, bottom, attr, piece[BottomLeft], 1);
    RepeatCharAt(inside, bottom, attr, piece[BottomLine], n);
    RepeatCharAt(right, bottom, attr, piece[BottomRight], 1);
}

void DrawBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fg, uint8_t bg, uint8_t style)
{
    DrawFrame(left, top, right, bottom, fg, bg, style);
    FillBox(static_cast<uint8_t>(left + 1), static_cast<uint8_t>(top + 1), static_cast<uint8_t>(right - 1),
            static_cast<uint8_t>(bottom - 1), fg, bg);
}

void CenterTitle(uint8_t left, uint8_t right, uint8_t row, uint8_t fg, uint8_t bg, TextRef title)
{
    int width = right - left + 1;
    if (title.Len >= width)
        WriteAtColour(left, row, fg, bg, title);
    else
        WriteAtColour(static_cast<uint8_t>(left + (width - title.Len) / 2), row, fg, bg, title);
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
