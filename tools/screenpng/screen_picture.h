// Screen pictures: turns the 80x25 text screen of the emulated PC into pixels
// the way a VGA adapter shows it, and saves them as PNG for tests and the README.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

// Width x Height pixels, row after row, each 0xRRGGBB.
struct ScreenPicture {
    int Width, Height;
    std::vector<uint32_t> Pixels;
};

// cells: 4000 bytes, 80 columns x 25 rows, each cell a character byte then an
// attribute byte, row after row. font: 4096 bytes, 256 glyphs x 16 scan lines,
// bit 7 the leftmost pixel. With blinkOn, attribute bit 7 asks for blinking and
// the picture shows the foreground on the background of bits 4-6; without it,
// bits 4-7 choose a background from all 16 colours. Each cell is 9x16 pixels,
// so the picture is 720x400.
ScreenPicture RenderScreen(const uint8_t* cells, const uint8_t* font, bool blinkOn);

// The pixel at column x, row y; throws std::out_of_range outside the picture.
uint32_t PixelAt(const ScreenPicture& picture, int x, int y);

// Writes the picture as an 8-bit RGB PNG. False on any failure (including a
// picture whose pixel count does not match its size); a partly written
// regular file is removed.
bool WritePng(const ScreenPicture& picture, const std::string& path);
