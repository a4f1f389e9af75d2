#include "screen/font.h"
#include "system/pc.h"

void LoadScreenFont(const uint8_t (&font)[4096])
{
    FarPtr table = FarPointerOf(font);
    Registers r{};
    r.AX = 0x1110;  // load a user character set and set the character height from it
    r.BH = 16;      // bytes per glyph
    r.BL = 0;       // character-generator block 0
    r.CX = 256;
    r.DX = 0;
    r.ES = table.Seg;
    r.BP = table.Ofs;
    Intr(0x10, r);
}

void RestoreRomFont()
{
    // The built-in 8x16 set into block 0 and block 1 alike.
    for (uint8_t block = 0; block <= 1; ++block) {
        Registers r{};
        r.AX = 0x1114;
        r.BL = block;
        Intr(0x10, r);
    }
}
