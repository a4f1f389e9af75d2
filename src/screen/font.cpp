#include "screen/font.h"
#include "screen/video.h"
#include "system/heap.h"
#include "system/pc.h"
#include "system/resident.h"

// The table is cleared as a whole and each glyph's inked lines that fall in
// the window are copied in one block: the string instructions take a
// fifth of the time of a test for every line (20 ms of the start-up on a slow
// PC). Not inlined: its locals would stay in its caller's frame, which the
// main block's is, live for the whole run. The font is loaded once, at start.
RUNS_ONCE void UnpackFont(const uint8_t* font, uint8_t* table, uint8_t firstLine, uint8_t lines)
{
    __builtin_memset(table, 0, static_cast<uint16_t>(256 * lines));
    uint8_t lastLine = static_cast<uint8_t>(firstLine + lines - 1);
    for (uint16_t code = 0; code < 256; ++code, table += lines) {
        uint8_t first = static_cast<uint8_t>(*font >> 4);
        uint8_t last = static_cast<uint8_t>(*font++ & 15);
        if (first > last)
            continue;  // a blank glyph: no lines follow
        uint8_t from = first > firstLine ? first : firstLine;
        uint8_t to = last < lastLine ? last : lastLine;
        if (from <= to)
            __builtin_memcpy(table + (from - firstLine), font + (from - first), static_cast<uint16_t>(to - from + 1));
        font += last - first + 1;
    }
}

// The glyphs are unpacked into a heap block for the one BIOS call and the
// block is freed at once; the heap is empty when the font is loaded at
// start-up. An EGA shows 350 scan lines, so 16-line glyphs would leave 21 rows
// and hide the bottom four. It gets every glyph less its scan lines 0 and 15,
// which hold only strokes that lines 1 and 14 carry on to the cell's edge: 25
// rows of 14 lines, frames that still join, letters that keep their shape.
void LoadScreenFont(const uint8_t* font)
{
    uint8_t lines = 16;
    uint8_t firstLine = 0;
    if (IsEga()) {
        lines = 14;
        firstLine = 1;
    }
    uint16_t bytes = static_cast<uint16_t>(lines * 256);
    uint8_t* glyphs = static_cast<uint8_t*>(HeapAlloc(bytes));
    UnpackFont(font, glyphs, firstLine, lines);
    FarPtr table = FarPointerOfBytes(glyphs, bytes);
    Registers r{};
    r.AX = 0x1110;  // load a user character set and set the character height from it
    r.BH = lines;   // bytes per glyph
    r.BL = 0;       // character-generator block 0
    r.CX = 256;
    r.DX = 0;
    r.ES = table.Seg;
    r.BP = table.Ofs;
    Intr(0x10, r);
    HeapFree(glyphs, bytes);
}

void RestoreRomFont()
{
    // The built-in set into block 0 and block 1 alike: a VGA's 8x16 one
    // (AX=1114h), or an EGA's 8x14 one (AX=1111h), since an EGA has no 8x16
    // set and ignores 1114h.
    uint16_t service = IsEga() ? 0x1111 : 0x1114;
    for (uint8_t block = 0; block <= 1; ++block) {
        Registers r{};
        r.AX = service;
        r.BL = block;
        Intr(0x10, r);
    }
}
