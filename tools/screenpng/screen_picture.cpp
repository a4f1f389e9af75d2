// Renders text cells through an 8x16 font into a 720x400 picture and writes it
// with libpng.
#include "screen_picture.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>

#include <filesystem>
#include <stdexcept>

namespace {

const int Columns = 80;
const int Rows = 25;
const int CellWidth = 9;
const int CellHeight = 16;

// The 16 text colours as the adapter's default palette shows them.
const uint32_t TextPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Line-graphics characters: their 9th pixel column copies the 8th so that box
// pieces join across cells; every other character gets background there.
bool ExtendsNinthColumn(uint8_t character)
{
    return character >= 0xC0 && character <= 0xDF;
}

// Everything libpng touches after setjmp lives in the caller, so a longjmp
// out of libpng skips no destructor. Returns false if libpng reported an error.
bool WriteRows(FILE* file, png_structp png, png_infop info, int width, int height,
               png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

ScreenPicture RenderScreen(const uint8_t* cells, const uint8_t* font, bool blinkOn)
{
    ScreenPicture picture{Columns * CellWidth, Rows * CellHeight, {}};
    picture.Pixels.resize(size_t(picture.Width) * picture.Height);
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const uint8_t* cell = cells + (row * Columns + column) * 2;
            uint8_t character = cell[0], attribute = cell[1];
            uint32_t foreground = TextPalette[attribute & 0x0F];
            uint32_t background = TextPalette[blinkOn ? (attribute >> 4) & 0x07 : attribute >> 4];
            const uint8_t* glyph = font + character * CellHeight;
            for (int line = 0; line < CellHeight; ++line) {
                // Shifted up one place: bit 8 is the leftmost pixel, bit 0 the 9th column.
                unsigned bits = unsigned(glyph[line]) << 1;
                if (ExtendsNinthColumn(character))
                    bits |= bits >> 1 & 1;
                uint32_t* out = &picture.Pixels[size_t(row * CellHeight + line) * picture.Width +
                                                column * CellWidth];
                for (int x = 0; x < CellWidth; ++x)
                    out[x] = bits & (0x100 >> x) ? foreground : background;
            }
        }
    }
    return picture;
}

uint32_t PixelAt(const ScreenPicture& picture, int x, int y)
{
    if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height)
        throw std::out_of_range("PixelAt: outside the picture");
    return picture.Pixels.at(size_t(y) * picture.Width + x);
}

bool WritePng(const ScreenPicture& picture, const std::string& path)
{
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() != size_t(picture.Width) * picture.Height)
        return false;

    // Rows of R, G, B bytes, prepared before libpng is involved.
    std::vector<png_byte> bytes(picture.Pixels.size() * 3);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        bytes[i * 3] = png_byte(picture.Pixels[i] >> 16);
        bytes[i * 3 + 1] = png_byte(picture.Pixels[i] >> 8);
        bytes[i * 3 + 2] = png_byte(picture.Pixels[i]);
    }
    std::vector<png_bytep> rows(picture.Height);
    for (int y = 0; y < picture.Height; ++y)
        rows[y] = &bytes[size_t(y) * picture.Width * 3];

    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png && info)
        written = WriteRows(file, png, info, picture.Width, picture.Height, rows.data());
    if (png)
        png_destroy_write_struct(&png, info ? &info : nullptr);
    // A full disk may only show when the buffered data is flushed at close.
    if (fclose(file) != 0)
        written = false;
    // Only a regular file is removed: the path may name a device such as /dev/full.
    std::error_code ignored;
    if (!written && std::filesystem::is_regular_file(path, ignored))
        std::filesystem::remove(path, ignored);
    return written;
}
