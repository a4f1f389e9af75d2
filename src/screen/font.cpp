#include "screen/font.h"
#include "screen/video.h"
#include "system/heap.h"
#include "system/pc.h"

// An EGA shows 350 scan lines, so 16-line glyphs would leave 21 rows and hide
// the bottom four. It gets every glyph less its scan lines 0 and 15, which
// hold only strokes that lines 1 and 14 carry on to the cell's edge: 25 rows
// of 14 lines, frames that still join, letters that keep their shape. The
// 14-line table is built in a heap block for the one call and freed at once;
// the heap is empty when the font is loaded at start-up.
static const uint16_t EgaFontBytes = 256 * 14;

void LoadScreenFont(const uint8_t (&font)[4096])
{
    const uint8_t* glyphs = font;
    uint8_t lines = 16;
    uint8_t* egaFont = nullptr;
    if (IsEga()) {
        egaFont = static_cast<uint8_t*>(HeapAlloc(EgaFontBytes));
        uint8_t* to = egaFont;
        for (uint16_t at = 0; at < 4096; ++at)
            if ((at & 15) != 0 && (at & 15) != 15)
                *to++ = font[at];
        glyphs = egaFont;
        lines = 14;
    }
    FarPtr table = FarPointerOfBytes(glyphs, static_cast<uint16_t>(lines * 256));
    Registers r{};
    r.AX = 0x1110;  // load a user character set and set the character height from it
    r.BH = lines;   // bytes per glyph
    r.BL = 0;       // character-generator block 0
    r.CX = 256;
    r.DX = 0;
    r.ES = table.Seg;
    r.BP = table.Ofs;
    Intr(0x10, r);
    HeapFree(egaFont, EgaFontBytes);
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
