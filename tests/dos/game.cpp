// The stand-in game, copied under each executable name the launcher runs. It
// writes GAME.TXT with what it was given and what it found: the name it was
// run as, the command tail and the two FCBs as DOS left them, the cursor,
// video mode, rows and blinking, whether the character generator holds the
// adapter's built-in font, and the largest free memory block. Then it uses
// all the memory it is given: it fills what its own block holds past its
// image and the largest block it can allocate with F4h, which is HLT, so
// that a parent that kept less than it relies on hangs. It ends with exit
// code 7, which the launcher is not to pass on; a GAMEMODE.TXT beside it may
// say otherwise: "F" ends with exit code 5, as a game that failed; "E" ends
// with the upper half of ESP set, as a 32-bit game may leave it; "T" stays
// resident, its block and its environment, right above the launcher.
#include "dos_files.h"
#include "platform/dos/program_path.h"
#include "system/pc.h"
#include "video_state.h"

// The program's own path, as the environment block holds it.
static void ReportName(uint16_t psp)
{
    static char path[80];
    uint16_t env = PeekWord(psp, 0x2C);
    uint16_t at = ProgramPathAt(env);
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

// Fills `paragraphs` paragraphs from seg:0 with the byte, 32 KB at a time.
static void FillFar(uint16_t seg, uint16_t paragraphs, uint8_t byte)
{
    while (paragraphs > 0) {
        uint16_t chunk = paragraphs < 0x800 ? paragraphs : 0x800;
        uint32_t di = 0, n = static_cast<uint32_t>(chunk) * 16;
        asm volatile("pushw %%es\n\t"
                     "movw %w3, %%es\n\t"
                     "rep stosb %%al, %%es:(%%edi)\n\t"
                     "popw %%es"
                     : "+D"(di), "+c"(n)
                     : "a"(byte), "r"(seg)
                     : "memory");
        seg = static_cast<uint16_t>(seg + chunk);
        paragraphs = static_cast<uint16_t>(paragraphs - chunk);
    }
}

extern "C" char BssStart[];

// Its own block past the image (the uninitialised data, and the stack up to
// a little below where it is now), and the largest block DOS can give.
static void UseAllMemory()
{
    uint8_t* from = reinterpret_cast<uint8_t*>(BssStart);
    uint8_t* here = reinterpret_cast<uint8_t*>(__builtin_frame_address(0)) - 64;
    for (uint8_t* at = from; at < here; ++at)
        *at = 0xF4;
    uint16_t largest = LargestFreeBlock();
    Registers r{};
    r.AH = 0x48;  // allocate
    r.BX = largest;
    Intr(0x21, r);
    if (!(r.Flags & CarryFlag))
        FillFar(r.AX, largest, 0xF4);
}

// Ends the game as GAMEMODE.TXT said.
[[noreturn]] static void EndGame(uint8_t mode)
{
    if (mode == 'T') {  // keep its own block, as it is now, resident
        Registers r{};
        r.AX = 0x3100;
        r.DX = PeekWord(static_cast<uint16_t>(OwnSegment() - 1), 3);  // its memory control block's size
        Intr(0x21, r);
    }
    if (mode == 'E')  // ESP's upper half set, its lower half the stack as it is
        asm volatile("orl $0x12340000, %%esp\n\t"
                     "movw $0x4C07, %%ax\n\t"
                     "int $0x21"
                     : : : "memory");
    Registers r{};
    r.AX = mode == 'F' ? 0x4C05 : 0x4C07;
    Intr(0x21, r);
    __builtin_unreachable();
}

// The parent's environment (the launcher's, while it runs the game): its
// block's size in paragraphs, and the bytes its strings, the count word and
// the program's path take.
static void ReportParentEnvironment(uint16_t psp)
{
    uint16_t env = PeekWord(PeekWord(psp, 0x16), 0x2C);
    if (env == 0)
        return;
    uint16_t paragraphs = PeekWord(static_cast<uint16_t>(env - 1), 3);
    uint16_t limit = paragraphs < 0x800 ? static_cast<uint16_t>(paragraphs * 16) : 0x7FFF;
    uint16_t at = 0;
    while (at + 1 < limit && !(PeekByte(env, at) == 0 && PeekByte(env, at + 1) == 0))
        ++at;
    at += 4;  // the two zeros and the count
    while (at < limit && PeekByte(env, at) != 0)
        ++at;
    ResultHex("parent_environment_paragraphs", paragraphs, 4);
    ResultHex("parent_environment_used", static_cast<uint16_t>(at + 1), 4);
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
    ReportParentEnvironment(psp);
    ResultWrite("GAME.TXT");
    uint8_t mode[4] = {};
    ReadSmallFile("GAMEMODE.TXT", mode, sizeof mode);
    UseAllMemory();
    EndGame(mode[0]);
}
