// Display adapter and direct video access: owns which adapter is present, where
// its text memory lies and whether accesses must wait for the retrace. All
// drawing goes straight into video memory in whole-screen coordinates; the BIOS
// is asked only for the adapter probes, the mode, blinking and the cursor shape.
#pragma once
#include <stdint.h>
#include "system/text.h"

extern uint16_t BaseVideoSeg;  // B000h in the monochrome mode, B800h otherwise
extern uint16_t VideoSeg;      // the text memory the drawing operations use
extern bool SnowCheck;         // every access waits for the retrace (a CGA in colour)

void VideoInit();
bool IsEgaOrVga();
bool IsEga();  // an EGA and not a VGA: it answers the EGA probe alone
uint8_t GetVideoMode();
// The text memory of a mode: B000h for the monochrome mode 7, B800h otherwise.
constexpr uint16_t TextSegmentOf(uint8_t mode)
{
    return mode == 7 ? 0xB000 : 0xB800;
}
// The byte offset of a cell in 80-column text memory, column and row counted
// from 0; always inlined, for the console's resident part as for the rest.
[[gnu::always_inline]] inline uint16_t CellOffsetAt(uint8_t x, uint8_t y)
{
    return static_cast<uint16_t>(y * 160 + x * 2);
}
uint8_t MakeAttr(uint8_t fg, uint8_t bg);
void SetBlinking(uint8_t on);
void SetCursorShape(uint8_t startLine, uint8_t endLine);
// The cursor kinds SetCursorKind shows; any other kind changes nothing.
enum : uint8_t { UnderlineCursor = 0, HiddenCursor = 1, HalfCursor = 2, BlockCursor = 3 };
void SetCursorKind(uint8_t kind);

void WriteAt(uint8_t column, uint8_t row, uint8_t attr, TextRef text);
void WriteAtColour(uint8_t column, uint8_t row, uint8_t fg, uint8_t bg, TextRef text);
// `count` cells of the one character `ch` from (column, row) on.
void FillAt(uint8_t column, uint8_t row, uint8_t attr, uint8_t ch, uint8_t count);
void PaintAttr(uint8_t column, uint8_t row, uint8_t attr, uint16_t count);
void SaveRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t* buffer);
void RestoreRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, const uint8_t* buffer);

// Single cells at a byte offset of a text memory segment, with the retrace wait
// when SnowCheck is on. The text console draws through these.
uint16_t LoadCell(uint16_t seg, uint16_t ofs);
void StoreCell(uint16_t seg, uint16_t ofs, uint16_t cell);
