// Loading the screen font into the character generator and giving the built-in
// one back, and what the loaded glyphs make of frames and Cyrillic codes.
#include "pc_test.h"
#include "platform/host/terminal/cell_look.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/font.h"
#include "screen/video.h"
#include "screen_picture.h"

class FontTest : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        ConsoleInit();
        VideoInit();
    }

    // AX of every character-generator call (INT 10h, AH=11h), not the probes.
    std::vector<uint32_t> FontCalls()
    {
        std::vector<uint32_t> calls;
        for (const PcEvent& e : pc.Events)
            if (e.Kind == EventKind::Interrupt && e.Address == 0x10 && (e.Value >> 8) == 0x11)
                calls.push_back(e.Value);
        return calls;
    }

    // The loaded glyphs of block 0 in the 16-bytes-a-glyph layout.
    std::vector<uint8_t> LoadedFont() const
    {
        std::vector<uint8_t> font(4096);
        for (int code = 0; code < 256; ++code)
            for (int line = 0; line < 16; ++line)
                font[code * 16 + line] = pc.FontGlyph(0)[code * 32 + line];
        return font;
    }
};

TEST_F(FontTest, LoadPutsEveryGlyphIntoBlockZero)
{
    pc.Events.clear();
    LoadScreenFont(ScreenFont);
    EXPECT_EQ(FontCalls(), std::vector<uint32_t>{0x1110});
    EXPECT_EQ(pc.FontBlocks[0], FontContent::User);
    EXPECT_EQ(pc.FontBlocks[1], FontContent::Unset);
    EXPECT_EQ(pc.CharHeight, 16);
    EXPECT_EQ(LoadedFont(), ScreenFontLines());
    EXPECT_EQ(HeapUsed(), 0) << "the unpacked table is given back";
}

TEST_F(FontTest, RestoreReloadsBlocksZeroAndOne)
{
    LoadScreenFont(ScreenFont);
    Registers r{};
    r.AX = 0x1110;  // a font in block 1 too, as a game might leave one
    r.BH = 16;
    r.BL = 1;
    r.CX = 256;
    FarPtr table = FarPointerOfBytes(ScreenFontLines().data(), 4096);
    r.ES = table.Seg;
    r.BP = table.Ofs;
    Intr(0x10, r);
    pc.Events.clear();
    pc.Calls.clear();
    RestoreRomFont();
    EXPECT_EQ(FontCalls(), (std::vector<uint32_t>{0x1114, 0x1114}));
    std::vector<uint8_t> blocks;  // block 0, the one shown, first
    for (const auto& call : pc.Calls)
        if (call.Vector == 0x10 && call.In.AH == 0x11)
            blocks.push_back(call.In.BL);
    EXPECT_EQ(blocks, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(pc.FontBlocks[0], FontContent::Rom);
    EXPECT_EQ(pc.FontBlocks[1], FontContent::Rom);
}

TEST_F(FontTest, AdaptersWithoutTheServiceIgnoreTheCalls)
{
    for (Adapter card : {Adapter::Cga, Adapter::Mda}) {
        UseAdapter(card);
        pc.Events.clear();
        LoadScreenFont(ScreenFont);
        EXPECT_TRUE(pc.RomFontActive());
        RestoreRomFont();
        EXPECT_EQ(FontCalls(), (std::vector<uint32_t>{0x1110, 0x1114, 0x1114})) << int(card);
        EXPECT_EQ(pc.Rows(), 25);
    }
}

// An EGA's screen has 350 scan lines: the 16-line font would leave 21 rows.
// It gets the glyphs' lines 1 to 14 and keeps 25 rows, and its own 8x14 font
// back (it has no 8x16 one to restore).
TEST_F(FontTest, AnEgaGetsA14LineFontAndItsOwnBack)
{
    UseAdapter(Adapter::Ega);
    ConsoleInit();
    VideoInit();
    EXPECT_EQ(pc.Rows(), 25);
    pc.Events.clear();
    LoadScreenFont(ScreenFont);
    EXPECT_EQ(FontCalls(), std::vector<uint32_t>{0x1110});
    EXPECT_EQ(pc.CharHeight, 14);
    EXPECT_EQ(pc.Rows(), 25);
    EXPECT_EQ(pc.FontBlocks[0], FontContent::User);
    for (int code = 0; code < 256; ++code)
        for (int line = 0; line < 32; ++line)
            ASSERT_EQ(pc.FontGlyph(0)[code * 32 + line], line < 14 ? ScreenFontLines()[code * 16 + line + 1] : 0)
                << "glyph " << code << " line " << line;
    EXPECT_EQ(HeapUsed(), 0) << "the 14-line table is given back";
    pc.Events.clear();
    RestoreRomFont();
    EXPECT_EQ(FontCalls(), (std::vector<uint32_t>{0x1111, 0x1111}));
    EXPECT_EQ(pc.FontBlocks[0], FontContent::Rom);
    EXPECT_EQ(pc.FontBlocks[1], FontContent::Rom);
    EXPECT_EQ(pc.CharHeight, 14);
    EXPECT_EQ(pc.Rows(), 25);
}

// What the emulated adapters make of the character-generator calls: the rows
// follow the character height on the EGA's 350 and the VGA's 400 scan lines,
// and an EGA has no built-in 8x16 font to load.
TEST_F(FontTest, TheEmulatedRowsFollowTheCharacterHeight)
{
    struct Step {
        uint16_t AX;
        uint8_t Lines;  // BH of a user font
        int Height, Rows;
        bool Rom;
    };
    struct Case {
        Adapter Card;
        std::vector<Step> Steps;
    } cases[] = {
        {Adapter::Ega, {{0x1110, 16, 16, 21, false}, {0x1114, 0, 16, 21, false}, {0x1111, 0, 14, 25, true},
                        {0x1110, 14, 14, 25, false}, {0x1110, 8, 8, 43, false}}},
        {Adapter::Vga, {{0x1110, 16, 16, 25, false}, {0x1111, 0, 14, 28, true}, {0x1114, 0, 16, 25, true},
                        {0x1110, 14, 14, 28, false}}},
    };
    for (const Case& c : cases) {
        UseAdapter(c.Card);
        EXPECT_EQ(pc.CharHeight, c.Card == Adapter::Ega ? 14 : 16);
        EXPECT_EQ(pc.Rows(), 25);
        for (const Step& step : c.Steps) {
            SCOPED_TRACE(testing::Message() << int(c.Card) << " AX " << std::hex << step.AX << " BH " << int(step.Lines));
            Registers r{};
            r.AX = step.AX;
            r.BH = step.Lines;
            r.CX = 256;
            FarPtr table = FarPointerOfBytes(ScreenFontLines().data(), 4096);
            r.ES = table.Seg;
            r.BP = table.Ofs;
            pc.Interrupt(0x10, r);
            EXPECT_EQ(pc.CharHeight, step.Height);
            EXPECT_EQ(pc.Rows(), step.Rows);
            EXPECT_EQ(pc.ReadByte(0x484), step.Rows - 1);
            EXPECT_EQ(pc.ReadWord(0x485), step.Height);
            EXPECT_EQ(pc.RomFontActive(), step.Rom);
        }
    }
}

TEST_F(FontTest, CyrillicShowsOnlyWhileTheFontIsLoaded)
{
    auto shown = [&] { return LookOfCell(0x80, 0x07, !pc.RomFontActive(), pc.Blinking, Adapter::Vga).CodePoint; };
    EXPECT_EQ(shown(), U'Ç');
    LoadScreenFont(ScreenFont);
    EXPECT_EQ(shown(), U'А');
    RestoreRomFont();
    EXPECT_EQ(shown(), U'Ç');
}

// Frames of styles 9 and 12 drawn through the loaded glyphs: every stroke runs
// unbroken from corner to corner, across the cells and the adapter's ninth
// pixel column.
TEST_F(FontTest, FrameStrokesJoinAcrossCells)
{
    LoadScreenFont(ScreenFont);
    DrawBox(10, 5, 30, 10, 15, 1, 9);
    DrawBox(40, 5, 60, 10, 15, 1, 12);
    std::vector<uint8_t> font = LoadedFont();
    ScreenPicture picture = RenderScreen(pc.ScreenCells().data(), font.data(), pc.Blinking);
    const uint32_t white = 0xFFFFFF;
    auto x = [](int column, int pixel) { return (column - 1) * 9 + pixel; };
    auto y = [](int row, int line) { return (row - 1) * 16 + line; };
    struct Stroke {
        const char* Name;
        int Left, Right, Top, Bottom;  // corners of the box
        std::vector<int> Lines;        // scan lines of the horizontal strokes
        std::vector<int> Pixels;       // pixel columns of the vertical strokes
    } strokes[] = {{"single", 10, 30, 5, 10, {7}, {3, 4}}, {"double", 40, 60, 5, 10, {5, 7}, {2, 3, 5, 6}}};
    for (const Stroke& s : strokes) {
        SCOPED_TRACE(s.Name);
        // The outer lines, from the left corner's outer stroke to the right one's.
        for (int px = x(s.Left, s.Pixels.front()); px <= x(s.Right, s.Pixels.back()); ++px) {
            ASSERT_EQ(PixelAt(picture, px, y(s.Top, s.Lines.front())), white) << "top at x " << px;
            ASSERT_EQ(PixelAt(picture, px, y(s.Bottom, s.Lines.back())), white) << "bottom at x " << px;
        }
        for (int py = y(s.Top, s.Lines.front()); py <= y(s.Bottom, s.Lines.back()); ++py) {
            ASSERT_EQ(PixelAt(picture, x(s.Left, s.Pixels.front()), py), white) << "left at y " << py;
            ASSERT_EQ(PixelAt(picture, x(s.Right, s.Pixels.back()), py), white) << "right at y " << py;
        }
        // Inner lines of a double frame run between the inner strokes.
        if (s.Lines.size() == 2) {
            for (int px = x(s.Left, 5); px <= x(s.Right, 3); ++px) {
                ASSERT_EQ(PixelAt(picture, px, y(s.Top, 7)), white) << "inner top at x " << px;
                ASSERT_EQ(PixelAt(picture, px, y(s.Bottom, 5)), white) << "inner bottom at x " << px;
            }
            for (int py = y(s.Top, 7); py <= y(s.Bottom, 5); ++py) {
                ASSERT_EQ(PixelAt(picture, x(s.Left, 5), py), white) << "inner left at y " << py;
                ASSERT_EQ(PixelAt(picture, x(s.Right, 3), py), white) << "inner right at y " << py;
            }
        }
        // Nothing of the frame leaks into the interior.
        EXPECT_NE(PixelAt(picture, x(s.Left + 2, 4), y(s.Top + 2, 7)), white);
    }
}
