#include "video_state.h"
#include "system/pc.h"

AdapterKind FindAdapter()
{
    Registers r{};
    r.AX = 0x1A00;  // VGA: read the display combination
    Intr(0x10, r);
    if (r.AL == 0x1A)
        return AdapterKind::Vga;
    r = Registers{};
    r.AH = 0x12;
    r.BL = 0x10;  // EGA: configuration; BL comes back changed
    Intr(0x10, r);
    if (r.BL != 0x10)
        return AdapterKind::Ega;
    return PeekByte(0x40, 0x49) == 7 ? AdapterKind::Monochrome : AdapterKind::Colour;
}

static void Sequencer(uint8_t index, uint8_t value)
{
    PortOut(0x3C4, index);
    PortOut(0x3C5, value);
}

static void Graphics(uint8_t index, uint8_t value)
{
    PortOut(0x3CE, index);
    PortOut(0x3CF, value);
}

void OpenPlane2()
{
    DisableInterrupts();
    Sequencer(2, 0x04);  // map mask: plane 2
    Sequencer(4, 0x07);  // memory mode: sequential, odd/even off
    Graphics(4, 0x02);   // read map: plane 2
    Graphics(5, 0x00);   // mode: odd/even off
    Graphics(6, 0x04);   // A000h for 64 KB, odd/even off
}

void ClosePlane2()
{
    Sequencer(2, 0x03);  // the text modes' planes 0 and 1
    Sequencer(4, 0x03);  // odd/even
    Graphics(4, 0x00);
    Graphics(5, 0x10);
    Graphics(6, PeekByte(0x40, 0x49) == 7 ? 0x0A : 0x0E);  // B000h or B800h, chained
    EnableInterrupts();
}

uint16_t TextSegment()
{
    return PeekByte(0x40, 0x49) == 7 ? 0xB000 : 0xB800;
}

// Bit 3 of the attribute controller's mode register: 1 blinking, 0 bright
// backgrounds. Only a VGA lets it be read (index 10h with the palette left on).
static uint8_t ReadAttrMode()
{
    DisableInterrupts();
    PortIn(0x3DA);  // the next write to 3C0h is an index
    PortOut(0x3C0, 0x30);
    uint8_t value = PortIn(0x3C1);
    PortIn(0x3DA);
    PortOut(0x3C0, 0x20);
    EnableInterrupts();
    return value;
}

void ReadTrailer(ScreenTrailer& trailer)
{
    trailer = ScreenTrailer{};
    trailer.Mode = PeekByte(0x40, 0x49);
    trailer.Columns = PeekByte(0x40, 0x4A);
    trailer.Rows = PeekByte(0x40, 0x84);
    trailer.CharHeight = PeekByte(0x40, 0x85);
    trailer.CursorColumn = PeekByte(0x40, 0x50);
    trailer.CursorRow = PeekByte(0x40, 0x51);
    Registers r{};
    r.AH = 0x03;
    Intr(0x10, r);
    trailer.CursorStart = r.CH;
    trailer.CursorEnd = r.CL;
    trailer.ModeControl = PeekByte(0x40, 0x65);
    AdapterKind adapter = FindAdapter();
    trailer.AttrMode = adapter == AdapterKind::Vga ? ReadAttrMode() : 0xFF;
    trailer.Adapter = static_cast<uint8_t>(adapter);
}
