#include "screen/console.h"
#include "screen/video.h"
#include "system/pc.h"
#include "system/resident.h"
#include "system/runtime.h"
#include "system/type_ahead.h"

// The error line after a game that could not start is written through the
// console: what writing takes stays resident while the game runs.
RESIDENT_DATA uint8_t ConsoleAttr;
RESIDENT_DATA TConsoleWindow ConsoleWindow;
RESIDENT_DATA bool CtrlBreakExit;

RESIDENT_DATA static uint16_t ConsoleSeg;  // text memory of the mode found at start-up
RESIDENT_DATA static uint8_t CursorX;      // the cursor, in screen cells counted from 0
RESIDENT_DATA static uint8_t CursorY;
RESIDENT_DATA static uint8_t PendingScan;  // second half of an extended key, 0 when none

// Puts the visible cursor where the console's cursor is.
RESIDENT static void ShowCursor()
{
    Registers r{};
    r.AH = 0x02;
    r.BH = 0;
    r.DH = CursorY;
    r.DL = CursorX;
    Intr(0x10, r);
}

static void WriteStandardOutput(TextRef text)
{
    ConsoleWrite(text);
}

// The run-time error line: on the whole screen, on a line of its own.
static void WriteErrorLine(TextRef text)
{
    ConsoleWindow = TConsoleWindow{0, 0, 79, 24};
    if (CursorX != 0)
        ConsoleNewLine();
    ConsoleWrite(text);
}

void ConsoleInit()
{
    uint8_t mode = GetVideoMode();
    Registers r{};
    // Everything is drawn for 80 columns of text: the 40-column modes 0 and 1
    // and the graphics modes give way to mode 3 before the cursor and the
    // attribute are taken from the screen.
    if (mode != 2 && mode != 3 && mode != 7) {
        r = Registers{};
        r.AX = 0x0003;  // 80x25 colour text
        Intr(0x10, r);
        mode = 3;
    }
    ConsoleSeg = TextSegmentOf(mode);
    r = Registers{};
    r.AH = 0x03;  // cursor position of page 0
    Intr(0x10, r);
    CursorX = r.DL;
    CursorY = r.DH;
    // Started in 43 or 50 rows, the cursor may be below the 25 rows that
    // show once the launcher's font is loaded: on the last of them, what
    // the launcher writes at its end is seen.
    if (CursorY > 24) {
        CursorY = 24;
        ShowCursor();
    }
    ConsoleWindow = TConsoleWindow{0, 0, 79, 24};
    ConsoleAttr = static_cast<uint8_t>(PeekByte(ConsoleSeg, CellOffsetAt(CursorX, CursorY) + 1) & 0x7F);
    CtrlBreakExit = true;
    PendingScan = 0;
    StandardOutput = WriteStandardOutput;
    ErrorOutput = WriteErrorLine;
}

void SetConsoleWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom)
{
    if (left < 1 || left > right || right > 80 || top < 1 || top > bottom || bottom > 25)
        return;
    ConsoleWindow = TConsoleWindow{static_cast<uint8_t>(left - 1), static_cast<uint8_t>(top - 1),
                                   static_cast<uint8_t>(right - 1), static_cast<uint8_t>(bottom - 1)};
    CursorX = ConsoleWindow.Left;
    CursorY = ConsoleWindow.Top;
    ShowCursor();
}

void MoveCursor(uint8_t column, uint8_t row)
{
    int x = ConsoleWindow.Left + column - 1;
    int y = ConsoleWindow.Top + row - 1;
    if (column < 1 || row < 1 || x > ConsoleWindow.Right || y > ConsoleWindow.Bottom)
        return;
    CursorX = static_cast<uint8_t>(x);
    CursorY = static_cast<uint8_t>(y);
    ShowCursor();
}

uint8_t CursorColumn()
{
    return static_cast<uint8_t>(CursorX - ConsoleWindow.Left + 1);
}

uint8_t CursorRow()
{
    return static_cast<uint8_t>(CursorY - ConsoleWindow.Top + 1);
}

// Moves the window's rows up by one and blanks the bottom row.
RESIDENT static void ScrollUp()
{
    for (uint8_t y = ConsoleWindow.Top; y < ConsoleWindow.Bottom; ++y)
        for (uint8_t x = ConsoleWindow.Left; x <= ConsoleWindow.Right; ++x)
            StoreCell(ConsoleSeg, CellOffsetAt(x, y), LoadCell(ConsoleSeg, CellOffsetAt(x, y + 1)));
    for (uint8_t x = ConsoleWindow.Left; x <= ConsoleWindow.Right; ++x)
        StoreCell(ConsoleSeg, CellOffsetAt(x, ConsoleWindow.Bottom), static_cast<uint16_t>(' ' | (ConsoleAttr << 8)));
}

RESIDENT static void LineFeed()
{
    if (CursorY < ConsoleWindow.Bottom)
        ++CursorY;
    else
        ScrollUp();
}

RESIDENT static void PutChar(uint8_t ch)
{
    if (ch == '\r') {
        CursorX = ConsoleWindow.Left;
    } else if (ch == '\n') {
        LineFeed();
    } else {
        StoreCell(ConsoleSeg, CellOffsetAt(CursorX, CursorY), static_cast<uint16_t>(ch | (ConsoleAttr << 8)));
        if (CursorX < ConsoleWindow.Right) {
            ++CursorX;
        } else {
            CursorX = ConsoleWindow.Left;
            LineFeed();
        }
    }
}

RESIDENT static void WriteChars(TextRef text)
{
    for (uint8_t i = 0; i < text.Len; ++i)
        PutChar(text.Chars[i]);
    ShowCursor();
}

// "^C" and a line end, and a line end alone: ASCII, and so MIK too; resident,
// as everything the console writes with after a game.
RESIDENT_CONST static const uint8_t BreakLine[4] = {'^', 'C', '\r', '\n'};
RESIDENT_CONST static const uint8_t LineEnd[2] = {'\r', '\n'};

// Ctrl-Break is noticed at the next write or key read.
RESIDENT static void CheckCtrlBreak()
{
    if (!TakeCtrlBreak() || !CtrlBreakExit)
        return;
    EmptyTypeAhead();
    PendingScan = 0;
    WriteChars(TextRef{BreakLine, sizeof BreakLine});
    Halt(255);
}

RESIDENT void ConsoleWrite(TextRef text)
{
    CheckCtrlBreak();
    WriteChars(text);
}

// The visible cursor is put once after the run: a BIOS call a character
// would make a blanked row of a menu cost as much as all of its drawing.
void ConsoleWriteRepeated(uint8_t ch, uint8_t count)
{
    CheckCtrlBreak();
    for (uint8_t i = 0; i < count; ++i)
        PutChar(ch);
    ShowCursor();
}

void ConsolePut(uint8_t ch)
{
    PutChar(ch);
}

RESIDENT void ConsoleNewLine()
{
    ConsoleWrite(TextRef{LineEnd, sizeof LineEnd});
}

bool KeyWaiting()
{
    CheckCtrlBreak();
    if (PendingScan != 0)
        return true;
    Registers r{};
    r.AH = 0x01;  // keystroke status: ZF clear when a key is waiting
    Intr(0x16, r);
    return (r.Flags & ZeroFlag) == 0;
}

uint8_t GetKeyChar()
{
    CheckCtrlBreak();
    if (PendingScan != 0) {
        uint8_t scan = PendingScan;
        PendingScan = 0;
        return scan;
    }
    Registers r{};
    r.AH = 0x00;  // wait for a keystroke
    Intr(0x16, r);
    if (r.AX == 0)  // Ctrl-Break leaves an empty key in the buffer
        return 3;
    if (r.AL == 0)
        PendingScan = r.AH;
    return r.AL;
}

void WaitMs(uint16_t ms)
{
    uint32_t us = static_cast<uint32_t>(ms) * 1000;
    Registers r{};
    r.AH = 0x86;  // system services: wait CX:DX microseconds
    r.CX = static_cast<uint16_t>(us >> 16);
    r.DX = static_cast<uint16_t>(us);
    Intr(0x15, r);
}

void SpeakerOn(uint16_t hz)
{
    if (hz <= 18)  // the divisor would not fit the timer's 16 bits
        return;
    uint16_t divisor = static_cast<uint16_t>(1193181UL / hz);
    PortOut(0x43, 0xB6);  // timer channel 2, low then high byte, square wave
    PortOut(0x42, static_cast<uint8_t>(divisor));
    PortOut(0x42, static_cast<uint8_t>(divisor >> 8));
    PortOut(0x61, static_cast<uint8_t>(PortIn(0x61) | 0x03));  // gate on, speaker on
}

void SpeakerOff()
{
    PortOut(0x61, static_cast<uint8_t>(PortIn(0x61) & 0xFC));
}
