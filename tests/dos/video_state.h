// What the DOS test programs read of the display: which adapter this is, the
// character generator's plane 2, and the text screen with the BIOS's record
// of mode, rows, cursor and blinking.
#pragma once
#include <stdint.h>

enum class AdapterKind : uint8_t { Vga, Ega, Colour, Monochrome };  // the last two: CGA, MDA/Hercules
AdapterKind FindAdapter();

// Plane 2 holds the glyphs: 32 bytes per character, from A000:0000. Between
// these two calls (interrupts off) it can be read at A000h as plain memory.
void OpenPlane2();
void ClosePlane2();

// Bytes after the 4,000 bytes of a saved screen.
struct ScreenTrailer {
    uint8_t Mode;          // 40:49
    uint8_t Columns;       // 40:4A
    uint8_t Rows;          // 40:84, rows less one (0 when the BIOS does not keep it)
    uint8_t CharHeight;    // 40:85
    uint8_t CursorColumn;  // 40:50, from 0
    uint8_t CursorRow;     // 40:51
    uint8_t CursorStart;   // video BIOS AH=03h, CH
    uint8_t CursorEnd;     // CL
    uint8_t ModeControl;   // 40:65, the BIOS copy of the CGA/MDA mode register (bit 5 blink)
    uint8_t AttrMode;      // VGA attribute controller mode register (bit 3 blink), FFh elsewhere
    uint8_t Adapter;       // AdapterKind
    uint8_t Spare[5];
};

const uint16_t ScreenBytes = 4000;

// The segment of the current mode's text memory: B000h in mode 7, else B800h.
uint16_t TextSegment();
void ReadTrailer(ScreenTrailer& trailer);
