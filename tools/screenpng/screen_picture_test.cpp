// Tests for the screen renderer and the PNG writer, on a tiny hand-made font.
#include "screen_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

const uint32_t Black = 0x000000, Blue = 0x0000AA, Brown = 0xAA5500, LightGray = 0xAAAAAA,
               LightBlue = 0x5555FF, Yellow = 0xFFFF55, White = 0xFFFFFF;

// Glyph 00h stays empty. 0x01 lights only the leftmost column, 0x02 only the
// rightmost; 0x03 lights only the top scan line. The rightmost-column glyph
// is also put at the edges of the line-graphics range and just outside it.
const uint8_t LeftColumn = 0x01, RightColumn = 0x02, TopLine = 0x03, FullBlock = 0xDB;
const uint8_t RightColumnCodes[] = {0xBF, 0xC0, 0xC4, 0xDF, 0xE0};

std::array<uint8_t, 4096> MakeFont()
{
    std::array<uint8_t, 4096> font{};
    auto glyph = [&](uint8_t code, uint8_t bits) {
        for (int line = 0; line < 16; ++line)
            font[code * 16 + line] = bits;
    };
    glyph(LeftColumn, 0x80);
    glyph(RightColumn, 0x01);
    for (uint8_t code : RightColumnCodes)
        glyph(code, 0x01);
    glyph(FullBlock, 0xFF);
    font[TopLine * 16] = 0xFF;
    return font;
}

// A blank screen (empty glyph on black) with cells set where a test wants them.
struct Screen {
    std::array<uint8_t, 4000> Cells{};
    void Put(int column, int row, uint8_t character, uint8_t attribute)
    {
        Cells[(row * 80 + column) * 2] = character;
        Cells[(row * 80 + column) * 2 + 1] = attribute;
    }
    ScreenPicture Render(bool blinkOn = true) const
    {
        static const std::array<uint8_t, 4096> font = MakeFont();
        return RenderScreen(Cells.data(), font.data(), blinkOn);
    }
};

TEST(RenderScreen, PictureIsEightyByTwentyFiveCellsOfNineBySixteen)
{
    ScreenPicture picture = Screen().Render();
    EXPECT_EQ(picture.Width, 720);
    EXPECT_EQ(picture.Height, 400);
    EXPECT_EQ(picture.Pixels.size(), 720u * 400u);
}

TEST(RenderScreen, CellsArePlacedByColumnAndRow)
{
    Screen screen;
    screen.Put(79, 24, FullBlock, 0x0F);
    screen.Put(1, 2, FullBlock, 0x0E);
    ScreenPicture picture = screen.Render();
    // Bottom-right cell: all of its 8 glyph columns and 16 lines, nothing left of it.
    EXPECT_EQ(PixelAt(picture, 79 * 9, 24 * 16), White);
    EXPECT_EQ(PixelAt(picture, 79 * 9 + 7, 399), White);
    EXPECT_EQ(PixelAt(picture, 79 * 9 - 1, 399), Black);
    EXPECT_EQ(PixelAt(picture, 79 * 9, 24 * 16 - 1), Black);
    // Column 1 of row 2 starts at x 9, y 32.
    EXPECT_EQ(PixelAt(picture, 9, 32), Yellow);
    EXPECT_EQ(PixelAt(picture, 8, 32), Black);
    EXPECT_EQ(PixelAt(picture, 9, 31), Black);
    EXPECT_EQ(PixelAt(picture, 0, 0), Black);
}

TEST(RenderScreen, GlyphBitsMapLeftToRightAndTopToBottom)
{
    Screen screen;
    screen.Put(0, 0, LeftColumn, 0x0F);
    screen.Put(1, 0, RightColumn, 0x0F);
    screen.Put(2, 0, TopLine, 0x0F);
    ScreenPicture picture = screen.Render();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
            EXPECT_EQ(PixelAt(picture, x, y), x == 0 ? White : Black);
            EXPECT_EQ(PixelAt(picture, 9 + x, y), x == 7 ? White : Black);
            EXPECT_EQ(PixelAt(picture, 18 + x, y), y == 0 && x < 8 ? White : Black);
        }
    }
}

TEST(RenderScreen, NinthColumnRepeatsEighthOnlyForLineGraphics)
{
    const struct {
        uint8_t Character;
        bool Extended;
    } cases[] = {
        {RightColumn, false}, {0xBF, false}, {0xC0, true}, {0xC4, true},
        {0xDF, true},         {0xE0, false}, {FullBlock, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << std::hex << int(c.Character));
        Screen screen;
        screen.Put(5, 3, c.Character, 0x1F);
        ScreenPicture picture = screen.Render();
        for (int line = 0; line < 16; ++line) {
            EXPECT_EQ(PixelAt(picture, 5 * 9 + 7, 3 * 16 + line), White);
            EXPECT_EQ(PixelAt(picture, 5 * 9 + 8, 3 * 16 + line), c.Extended ? White : Blue);
        }
    }
    // A glyph without its 8th column lit leaves the 9th as background even in the range.
    Screen screen;
    screen.Put(0, 0, 0xC1, 0x1F);
    EXPECT_EQ(PixelAt(screen.Render(), 8, 0), Blue);
}

TEST(RenderScreen, AttributeChoosesPaletteColours)
{
    const struct {
        uint8_t Attribute;
        uint32_t Foreground, Background;
    } cases[] = {
        {0x07, LightGray, Black}, {0x1F, White, Blue},   {0x4E, Yellow, 0xAA0000},
        {0x70, Black, LightGray}, {0x06, Brown, Black},  {0x2A, 0x55FF55, 0x00AA00},
        {0x38, 0x555555, 0x00AAAA}, {0x5C, 0xFF5555, 0xAA00AA}, {0x0B, 0x55FFFF, Black},
        {0x0D, 0xFF55FF, Black},  {0x09, LightBlue, Black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(c.Attribute));
        Screen screen;
        screen.Put(0, 0, FullBlock, c.Attribute);
        screen.Put(1, 0, 0x00, c.Attribute);
        ScreenPicture picture = screen.Render();
        EXPECT_EQ(PixelAt(picture, 0, 0), c.Foreground);
        EXPECT_EQ(PixelAt(picture, 9, 0), c.Background);
    }
}

TEST(RenderScreen, BitSevenIsBlinkOrBrightBackground)
{
    const struct {
        bool BlinkOn;
        uint32_t Background;
    } cases[] = {{true, Blue}, {false, LightBlue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BlinkOn ? "blink on" : "blink off");
        Screen screen;
        screen.Put(0, 0, LeftColumn, 0x9E);
        ScreenPicture picture = screen.Render(c.BlinkOn);
        EXPECT_EQ(PixelAt(picture, 0, 0), Yellow);
        EXPECT_EQ(PixelAt(picture, 1, 0), c.Background);
    }
}

TEST(PixelAt, RejectsPointsOutsideThePicture)
{
    ScreenPicture picture = Screen().Render();
    const int points[][2] = {{-1, 0}, {0, -1}, {720, 0}, {0, 400}};
    for (const auto& p : points)
        EXPECT_THROW(PixelAt(picture, p[0], p[1]), std::out_of_range) << p[0] << "," << p[1];
}

// A file name in a temporary folder of the test's own, so that runs of the
// tests side by side never write the same file; removed again at the end.
struct TempFile {
    std::filesystem::path Folder, Path;
    explicit TempFile(const char* name)
    {
        std::string pattern = testing::TempDir() + "screen_picture_test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder: " + pattern);
        Folder = pattern;
        Path = Folder / name;
    }
    ~TempFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
};

TEST(WritePng, WritesEightBitRgbThatReadsBackUnchanged)
{
    Screen screen;
    for (int i = 0; i < 256; ++i)
        screen.Put(i % 80, i / 80 * 3, FullBlock, uint8_t(i));
    for (int i = 0; i < 80; ++i)
        screen.Put(i, 24, RightColumnCodes[i % 5], uint8_t(0x97 + i));
    ScreenPicture picture = screen.Render(false);
    TempFile file("screen_picture_test.png");
    ASSERT_TRUE(WritePng(picture, file.Path.string()));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.Path.c_str())) << image.message;
    EXPECT_EQ(image.format, PNG_FORMAT_RGB);  // colour, no alpha, 8 bits per channel
    EXPECT_EQ(image.width, 720u);
    EXPECT_EQ(image.height, 400u);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) << image.message;
    ASSERT_EQ(bytes.size(), picture.Pixels.size() * 3);
    size_t differing = 0;
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        uint32_t read = uint32_t(bytes[i * 3]) << 16 | bytes[i * 3 + 1] << 8 | bytes[i * 3 + 2];
        differing += read != picture.Pixels[i];
    }
    EXPECT_EQ(differing, 0u);
}

TEST(WritePng, FailsWithoutLeavingAFile)
{
    ScreenPicture good = Screen().Render();
    ScreenPicture mismatched = good;
    mismatched.Pixels.pop_back();
    const ScreenPicture empty{0, 0, {}};
    const struct {
        const char* What;
        const ScreenPicture& Picture;
        const char* Name;
    } cases[] = {
        {"missing directory", good, "no_such_directory/screen.png"},
        {"too few pixels", mismatched, "mismatched.png"},
        {"empty picture", empty, "empty.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TempFile file(c.Name);
        EXPECT_FALSE(WritePng(c.Picture, file.Path.string()));
        EXPECT_FALSE(std::filesystem::exists(file.Path));
    }
}

TEST(WritePng, FailsWhenTheDeviceIsFull)
{
    // Every write to /dev/full fails. A screen compresses into less than the
    // stdio buffer, so its failure only shows at close; a noisy picture fills
    // the buffer while libpng is writing and takes libpng's error path. The
    // device itself must survive.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ScreenPicture noise{256, 256, std::vector<uint32_t>(256 * 256)};
    uint32_t state = 1;
    for (uint32_t& pixel : noise.Pixels)
        pixel = (state = state * 1664525 + 1013904223) >> 8;
    EXPECT_FALSE(WritePng(Screen().Render(), "/dev/full"));
    EXPECT_FALSE(WritePng(noise, "/dev/full"));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

} // namespace
