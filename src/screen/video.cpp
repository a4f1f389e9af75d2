#include "screen/video.h"
#include "system/pc.h"
#include "system/resident.h"

uint16_t BaseVideoSeg;
uint16_t VideoSeg;
RESIDENT_DATA bool SnowCheck;  // also read by the console after a game

static const uint16_t CgaStatusPort = 0x3DA;
static const uint8_t DisplayInactive = 0x01;   // bit 0 of 3DAh: horizontal or vertical retrace
static const uint8_t VerticalRetrace = 0x08;   // bit 3 of 3DAh

// A cell's offset, column and row counted from 1.
static uint16_t CellOffset(uint8_t column, uint8_t row)
{
    return CellOffsetAt(static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1));
}

static const Registers& VideoBios(Registers& r)
{
    Intr(0x10, r);
    return r;
}

// The three adapter probes in turn: the number of the first that answers, 0
// when none does. The first two answer only on a VGA, the third on an EGA too.
static uint8_t AnsweringProbe()
{
    struct Probe {
        uint16_t AX, BX, CX;
    };
    static const Probe Probes[3] = {
        {0x1C00, 0, 0x0007},     // VGA: size of the video state save buffer; AL = 1Ch
        {0x1200, 0x32, 0},       // VGA: enable video addressing; AL = 12h
        {0x1200, 0x10, 0xFFFF},  // EGA: return configuration information; CX changed
    };
    for (uint8_t i = 0; i < 3; ++i) {
        const Probe& p = Probes[i];
        Registers r{};
        r.AX = p.AX;
        r.BX = p.BX;
        r.CX = p.CX;
        Intr(0x10, r);
        if (i < 2 ? r.AL == p.AX >> 8 : r.CX != 0xFFFF)
            return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

bool IsEgaOrVga()
{
    return AnsweringProbe() != 0;
}

bool IsEga()
{
    return AnsweringProbe() == 3;
}

uint8_t GetVideoMode()
{
    Registers r{};
    r.AH = 0x0F;
    return VideoBios(r).AL;
}

void VideoInit()
{
    uint8_t mode = GetVideoMode();
    BaseVideoSeg = TextSegmentOf(mode);
    // Only a CGA's colour text memory needs the retrace wait; mode 7 is a
    // monochrome card's.
    SnowCheck = mode != 7 && !IsEgaOrVga();
    VideoSeg = BaseVideoSeg;
}

uint8_t MakeAttr(uint8_t fg, uint8_t bg)
{
    return static_cast<uint8_t>((bg << 4) | fg);
}

void SetBlinking(uint8_t on)
{
    Registers r{};
    r.AX = 0x1003;
    r.BL = on == 1 ? 1 : 0;
    Intr(0x10, r);
}

void SetCursorShape(uint8_t startLine, uint8_t endLine)
{
    Registers r{};
    r.AH = 0x01;
    r.CH = startLine;
    r.CL = endLine;
    Intr(0x10, r);
}

void SetCursorKind(uint8_t kind)
{
    // Start and end scan lines: underline, hidden (start after end), half, block.
    static const uint8_t Colour[4][2] = {{6, 7}, {14, 0}, {4, 7}, {0, 7}};
    static const uint8_t Mono[4][2] = {{12, 13}, {14, 0}, {8, 13}, {0, 13}};
    if (kind > 3)
        return;
    const uint8_t* lines = BaseVideoSeg == 0xB800 ? Colour[kind] : Mono[kind];
    SetCursorShape(lines[0], lines[1]);
}

// Waits, with interrupts already disabled, until the display is not drawing:
// at once during a vertical retrace, else for the next horizontal retrace.
RESIDENT static void RetraceWait()
{
    for (;;) {
        uint8_t status = PortIn(CgaStatusPort);
        if (status & VerticalRetrace)
            return;
        if (!(status & DisplayInactive))
            break;
    }
    while (!(PortIn(CgaStatusPort) & DisplayInactive)) {
    }
}

// With SnowCheck on, every access to video memory goes alone into a retrace,
// with interrupts off from the first status read until the access is done.
RESIDENT static void BeginAccess()
{
    if (SnowCheck) {
        DisableInterrupts();
        RetraceWait();
    }
}

RESIDENT static void EndAccess()
{
    if (SnowCheck)
        EnableInterrupts();
}

RESIDENT uint16_t LoadCell(uint16_t seg, uint16_t ofs)
{
    BeginAccess();
    uint16_t cell = PeekWord(seg, ofs);
    EndAccess();
    return cell;
}

RESIDENT void StoreCell(uint16_t seg, uint16_t ofs, uint16_t cell)
{
    BeginAccess();
    PokeWord(seg, ofs, cell);
    EndAccess();
}

void WriteAt(uint8_t column, uint8_t row, uint8_t attr, TextRef text)
{
    uint16_t ofs = CellOffset(column, row);
    for (uint8_t i = 0; i < text.Len; ++i, ofs = static_cast<uint16_t>(ofs + 2))
        StoreCell(VideoSeg, ofs, static_cast<uint16_t>(text.Chars[i] | (attr << 8)));
}

void FillAt(uint8_t column, uint8_t row, uint8_t attr, uint8_t ch, uint8_t count)
{
    uint16_t ofs = CellOffset(column, row);
    for (; count > 0; --count, ofs = static_cast<uint16_t>(ofs + 2))
        StoreCell(VideoSeg, ofs, static_cast<uint16_t>(ch | (attr << 8)));
}

void WriteAtColour(uint8_t column, uint8_t row, uint8_t fg, uint8_t bg, TextRef text)
{
    WriteAt(column, row, MakeAttr(fg, bg), text);
}

void PaintAttr(uint8_t column, uint8_t row, uint8_t attr, uint16_t count)
{
    uint16_t ofs = static_cast<uint16_t>(CellOffset(column, row) + 1);
    for (; count > 0; --count, ofs = static_cast<uint16_t>(ofs + 2)) {
        BeginAccess();
        PokeByte(VideoSeg, ofs, attr);
        EndAccess();
    }
}

// Copies a rectangle between video memory and a buffer that holds its rows from
// top to bottom, each cell a character byte and an attribute byte: into the
// buffer when `save`, back onto the screen otherwise.
static void CopyRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t* buffer, bool save)
{
    uint8_t w = static_cast<uint8_t>(right - left + 1);
    for (uint8_t row = top; row >= top && row <= bottom; ++row) {
        uint16_t ofs = CellOffset(left, row);
        uint8_t* cells = buffer + (row - top) * w * 2;
        if (!SnowCheck) {
            if (save)
                CopyFromFar(VideoSeg, ofs, cells, static_cast<uint16_t>(w * 2));
            else
                CopyToFar(cells, VideoSeg, ofs, static_cast<uint16_t>(w * 2));
            continue;
        }
        for (uint8_t i = 0; i < w; ++i, cells += 2, ofs = static_cast<uint16_t>(ofs + 2)) {
            if (save) {
                uint16_t cell = LoadCell(VideoSeg, ofs);
                cells[0] = static_cast<uint8_t>(cell);
                cells[1] = static_cast<uint8_t>(cell >> 8);
            } else {
                StoreCell(VideoSeg, ofs, static_cast<uint16_t>(cells[0] | (cells[1] << 8)));
            }
        }
    }
}

void SaveRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t* buffer)
{
    CopyRect(left, top, right, bottom, buffer, true);
}

void RestoreRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, const uint8_t* buffer)
{
    CopyRect(left, top, right, bottom, const_cast<uint8_t*>(buffer), false);  // only read
}
