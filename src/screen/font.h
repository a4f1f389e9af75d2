// Screen font: owns the launcher's 8x16 MIK glyph table and the two video BIOS
// calls that put it into the character generator and give the built-in font back.
#pragma once
#include <stdint.h>

// 256 glyphs in code order, 16 scan lines each, top line first; bit 7 is the
// leftmost pixel. Generated at build time from font_glyphs.txt.
extern const uint8_t ScreenFont[4096];

void LoadScreenFont(const uint8_t (&font)[4096]);
void RestoreRomFont();
