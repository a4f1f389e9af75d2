// The stand-in game, copied under each executable name the launcher runs. It
// writes GAME.TXT with what it was given and what it found: the name it was
// run as, the command tail and the two FCBs as DOS left them, the cursor,
// video mode, rows and blinking, whether the character generator holds the
// adapter's built-in font, and the largest free memory block. It ends with
// exit code 7, which the launcher is not to pass on.
#include "dos_files.h"
#include "system/pc.h"
#include "video_state.h"

// The program's own path follows the environment's strings: after the empty
// string that ends them, a word count and the zero-terminated path.
static void ReportName(uint16_t psp)
{
    static char path[80];
    uint16_t env = PeekWord(psp, 0x2C);
    uint16_t at = 0;
    while (at < 0x7FFF && !(PeekByte(env, at) == 0 && PeekByte(env, at + 1) == 0))
        ++at;
    at += 4;  // the two zeros and the count
    uint16_t len = 0;
    while (len < sizeof path - 1 && PeekByte(env, at + len) != 0) {
        path[len] = static_cast<char>(PeekByte(env, at + len));
        ++len;
    }
    path[len] = 0;
    ResultText("name", path);
}

static void ReportTail(uint16_t psp)
{
    uint8_t length = PeekByte(psp, 0x80);
    uint16_t chars = 0;
    while (chars < 127 && PeekByte(psp, 0x81 + chars) != 0x0D)
        ++chars;
    ResultHex("tail_length", length, 2);
    ResultFarBytes("tail", psp, 0x81, chars);
    ResultFarBytes("fcb1", psp, 0x5C, 16);
    ResultFarBytes("fcb2", psp, 0x6C, 20);
}

// Compares plane 2 with the ROM font the video BIOS reports: 8x16 on a VGA,
// 8x14 on an EGA, each glyph in the first lines of its 32-byte slot.
static const char* FontState(AdapterKind adapter)
{
    if (adapter != AdapterKind::Vga && adapter != AdapterKind::Ega)
        return "none";
    Registers r{};
    r.AX = 0x1130;
    r.BH = adapter == AdapterKind::Vga ? 0x06 : 0x02;
    Intr(0x10, r);
    uint16_t romSeg = r.ES;
    uint16_t romOfs = r.BP;
    uint8_t height = adapter == AdapterKind::Vga ? 16 : 14;
    bool same = true;
    OpenPlane2();
    for (uint16_t glyph = 0; glyph < 256 && same; ++glyph)
        for (uint8_t line = 0; line < height && same; ++line)
            same = PeekByte(0xA000, static_cast<uint16_t>(glyph * 32 + line)) ==
                   PeekByte(romSeg, static_cast<uint16_t>(romOfs + glyph * height + line));
    ClosePlane2();
    return same ? "rom" : "other";
}

// The start-up has shrunk the program's block to its image and stack, so the
// largest block DOS can still give is what the parents left free.
static uint16_t LargestFreeBlock()
{
    Registers r{};
    r.AH = 0x48;
    r.BX = 0xFFFF;
    Intr(0x21, r);
    return r.BX;
}

void ProgramMain()
{
    uint16_t psp = OwnSegment();
    ResultStart();
    ReportName(psp);
    ReportTail(psp);
    ScreenTrailer video;
    ReadTrailer(video);
    ResultHex("mode", video.Mode, 2);
    ResultHex("rows", video.Rows, 2);
    ResultHex("char_height", video.CharHeight, 2);
    ResultHex("cursor", static_cast<uint16_t>(video.CursorStart << 8 | video.CursorEnd), 4);
    ResultHex("mode_control", video.ModeControl, 2);
    ResultHex("attr_mode", video.AttrMode, 2);
    ResultHex("adapter", video.Adapter, 1);
    ResultText("font", FontState(static_cast<AdapterKind>(video.Adapter)));
    ResultHex("free_paragraphs", LargestFreeBlock(), 4);
    ResultWrite("GAME.TXT");
    Registers r{};
    r.AX = 0x4C07;
    Intr(0x21, r);
}
