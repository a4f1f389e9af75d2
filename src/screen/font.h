// Screen font: owns the launcher's 8x16 MIK glyph table and the video BIOS calls
// that put it into the character generator (on an EGA as a 14-line font) and
// give the adapter's built-in font back.
#pragma once
#include <stdint.h>

// 256 glyphs in code order, 16 scan lines each, top line first; bit 7 is the
// leftmost pixel. Generated at build time from font_glyphs.txt.
extern const uint8_t ScreenFont[4096];

void LoadScreenFont(const uint8_t (&font)[4096]);
void RestoreRomFont();
