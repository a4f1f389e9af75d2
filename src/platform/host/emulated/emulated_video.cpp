// The emulated video BIOS: modes, the cursor, blinking, the adapter probes
// answered as the chosen adapter would, and the character generator.
#include "platform/host/emulated/bios_data.h"
#include "platform/host/emulated/emulated_pc.h"

bool EmulatedPc::CursorHidden() const
{
    // The CRT controller shows no cursor when its start line lies after its end
    // line, or when bit 5 of the start register is set.
    return (CursorStart() & 0x20) != 0 || (CursorStart() & 0x1F) > (CursorEnd() & 0x1F);
}

static bool HasCharacterGenerator(Adapter adapter)
{
    return adapter == Adapter::Vga || adapter == Adapter::Ega;
}

// The scan lines of the text modes: an EGA's enhanced display shows 350, a VGA 400.
static int ScanLines(Adapter adapter)
{
    return adapter == Adapter::Ega ? 350 : 400;
}

int EmulatedPc::Rows() const
{
    return HasCharacterGenerator(TheAdapter) ? Memory[RowsByte] + 1 : 25;
}

// What the BIOS does after loading a font that sets the character height:
// the rows follow it, as many as fit the screen's scan lines.
void EmulatedPc::SetCharHeight(int lines)
{
    if (lines == 0)
        return;
    CharHeight = lines;
    if (HasCharacterGenerator(TheAdapter)) {
        Memory[RowsByte] = static_cast<uint8_t>(ScanLines(TheAdapter) / lines - 1);
        WriteWord(CharHeightWord, static_cast<uint16_t>(lines));
    }
}

void EmulatedPc::SetMode(uint8_t mode)
{
    uint8_t number = mode & 0x7F;
    Memory[VideoModeByte] = number;
    WriteWord(ColumnsWord, number <= 1 ? 40 : 80);
    WriteWord(CursorPos, 0);
    Memory[ActivePage] = 0;
    if (number == 7) {
        Memory[CursorShape] = 12;
        Memory[CursorShape + 1] = 11;
    } else {
        Memory[CursorShape] = 7;
        Memory[CursorShape + 1] = 6;
    }
    Blinking = true;
    Memory[ModeControl] |= 0x20;
    // An EGA's built-in font is 8x14, a VGA's 8x16.
    FontBlocks[0] = FontContent::Rom;
    SetCharHeight(TheAdapter == Adapter::Ega ? 14 : 16);
    bool text = number <= 3 || number == 7;
    if (text && !(mode & 0x80))
        for (uint32_t ofs = 0; ofs < 0x8000; ofs += 2)
            WriteWord(TextBase() + ofs, 0x0720);
}


void EmulatedPc::VideoBios(Registers& r)
{
    bool egaOrVga = HasCharacterGenerator(TheAdapter);
    switch (r.AH) {
    case 0x00:
        SetMode(r.AL);
        break;
    case 0x01:
        Memory[CursorShape] = r.CL;
        Memory[CursorShape + 1] = r.CH;
        break;
    case 0x02:
        Memory[CursorPos] = r.DL;
        Memory[CursorPos + 1] = r.DH;
        break;
    case 0x03:
        r.DL = Memory[CursorPos];
        r.DH = Memory[CursorPos + 1];
        r.CL = Memory[CursorShape];
        r.CH = Memory[CursorShape + 1];
        break;
    case 0x08: {
        uint32_t at = TextBase() + Memory[CursorPos + 1] * 160 + Memory[CursorPos] * 2;
        r.AL = ReadByte(at);
        r.AH = ReadByte(at + 1);
        break;
    }
    case 0x0F:
        r.AL = Mode();
        r.AH = static_cast<uint8_t>(ReadWord(ColumnsWord));
        r.BH = 0;
        break;
    case 0x10:
        if (r.AL == 0x03 && egaOrVga) {
            Blinking = r.BL == 1;
            Memory[ModeControl] = static_cast<uint8_t>(Blinking ? Memory[ModeControl] | 0x20 : Memory[ModeControl] & ~0x20);
        }
        break;
    case 0x11:
        if (!egaOrVga)
            break;  // no character generator to load
        if (r.AL == 0x10 || r.AL == 0x00) {
            int block = r.BL & 7;
            const uint8_t* table = Address(r.ES, r.BP, static_cast<uint16_t>(r.CX * r.BH), false);
            for (int i = 0; i < r.CX; ++i)
                for (int line = 0; line < 32; ++line)
                    FontGlyph(block)[((r.DX + i) & 0xFF) * 32 + line] = line < r.BH ? table[i * r.BH + line] : 0;
            FontBlocks[block] = FontContent::User;
            if (r.AL == 0x10)
                SetCharHeight(r.BH);
        } else if (r.AL == 0x14 && TheAdapter == Adapter::Vga) {
            // The built-in 8x16 set: a VGA has one, an EGA ignores the call.
            FontBlocks[r.BL & 7] = FontContent::Rom;
            SetCharHeight(16);
        } else if (r.AL == 0x11) {
            FontBlocks[r.BL & 7] = FontContent::Rom;  // the built-in 8x14 set
            SetCharHeight(14);
        } else if (r.AL == 0x12) {
            FontBlocks[r.BL & 7] = FontContent::Rom;  // the built-in 8x8 set: 43 or 50 rows
            SetCharHeight(8);
        }
        break;
    case 0x12:
        if (r.BL == 0x10 && egaOrVga) {
            r.BH = Mode() == 7 ? 1 : 0;
            r.BL = 3;  // 256 KB
            r.CH = 0;
            r.CL = 9;  // switch settings
        } else if (r.BL == 0x32 && TheAdapter == Adapter::Vga) {
            r.AL = 0x12;
        }
        break;
    case 0x1C:
        if (TheAdapter == Adapter::Vga && r.AL == 0x00) {
            r.AL = 0x1C;
            r.BX = 2;
        }
        break;
    }
}
