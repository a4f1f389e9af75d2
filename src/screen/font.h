// Screen font: owns the launcher's 8x16 MIK glyph table and the video BIOS calls
// that put it into the character generator (on an EGA as a 14-line font) and
// give the adapter's built-in font back.
#pragma once
#include <stdint.h>

// 256 glyphs of 8x16 in code order, packed: for each glyph a byte with its
// first inked scan line in the high nibble and its last in the low one
// (F0h: a blank glyph), then those lines, top first; bit 7 of a line is the
// leftmost pixel. Generated at build time from font_glyphs.txt.
extern const uint8_t ScreenFont[];

// Unpacks `lines` scan lines of every glyph, from scan line `firstLine` on,
// into table: 256 * lines bytes in the character generator's layout.
void UnpackFont(const uint8_t* font, uint8_t* table, uint8_t firstLine, uint8_t lines);

// Loads the packed font into character-generator block 0 (on an EGA as a
// 14-line font).
void LoadScreenFont(const uint8_t* font);
void RestoreRomFont();
