/*
 * Emulates the PC that the system's calls reach: a megabyte of memory, the ports and the video and
 * keyboard BIOS. Interrupt picks a BIOS handler by vector, and the handlers keep much of their
 * state in the BIOS data area inside Memory, so BIOS calls and direct memory reads agree. Typed
 * keys queue in Typed until DeliverKeys, run on port accesses, interrupts and interrupt flag
 * changes, moves them into the BIOS ring buffer. Segmented accesses go through Address, which
 * finds either an object registered with MapObject or emulated memory. Record notes port, video
 * and interrupt traffic.
 */
#include "platform/host/emulated_pc.h"
#include <cstring>
#include <stdexcept>

// The constructor does not set this; it must point to a PC before the first seam call, which
// aborts on null.
EmulatedPc* CurrentPc = nullptr;

// BIOS data area, as linear addresses.
static const uint32_t KbdHead = 0x41A;
static const uint32_t KbdTail = 0x41C;
// The ring has (3Eh - 1Eh) / 2 = 16 slots but holds 15 keys at most: head equal to tail means
// empty, so one slot stays free.
static const uint16_t KbdBufferStart = 0x1E;  // offsets in segment 40h
static const uint16_t KbdBufferEnd = 0x3E;
static const uint32_t VideoModeByte = 0x449;
static const uint32_t CursorPos = 0x450;
static const uint32_t CursorShape = 0x460;    // end line, then start line
static const uint32_t ModeControl = 0x465;    // bit 5: blinking
static const uint32_t BreakByte = 0x471;      // bit 7: Ctrl-Break was pressed

// Program objects handed to an interrupt are mapped at segments from here on.
static const uint16_t MappedBase = 0x2000;
// Exclusive, which leaves room for 4000h mapped objects at a time. While a segment is mapped, it
// hides the emulated memory at the same segment value.
static const uint16_t MappedLimit = 0x6000;

// A polling loop that finds no key this often in a row with nothing to wait
// for would spin forever: the test has run out of keys.
static const int RunawayPolls = 1000000;

EmulatedPc::EmulatedPc(Adapter adapter) : Memory(0x100000), TheAdapter(adapter)
{
    // Comes before SetMode, which marks block 0 as holding the ROM font.
    for (auto& block : FontBlocks)
        block = FontContent::Unset;
    std::memset(FontGlyphs, 0, sizeof FontGlyphs);
    // The ring's bounds as the BIOS data area shows them. The ring code below uses the constants,
    // so changing these bytes does not move the ring.
    Memory[0x480] = KbdBufferStart;
    Memory[0x482] = KbdBufferEnd;
    WriteWord(KbdHead, KbdBufferStart);
    WriteWord(KbdTail, KbdBufferStart);
    SetMode(adapter == Adapter::Mda ? 7 : 3);
    // Every vector points into the BIOS until a program takes one over.
    for (int v = 0; v < 256; ++v)
        WriteWord(v * 4 + 2, 0xF000), WriteWord(v * 4, static_cast<uint16_t>(0x1000 + v * 8));
}

// For an untouched vector 16h this gives F00010B0h: segment F000h, offset 1000h + 22 * 8.
// Interrupt dispatches by number and does not consult this table.
uint32_t EmulatedPc::Vector(uint8_t number) const
{
    return (static_cast<uint32_t>(ReadWord(number * 4 + 2)) << 16) | ReadWord(number * 4);
}

uint16_t EmulatedPc::ReadWord(uint32_t linear) const
{
    return static_cast<uint16_t>(ReadByte(linear) | (ReadByte(linear + 1) << 8));
}

// Each byte's address wraps at 1 MB on its own, so a word written at FFFFFh has its high byte at
// 0. Nothing is recorded, unlike PokeW.
void EmulatedPc::WriteWord(uint32_t linear, uint16_t value)
{
    Memory[linear & 0xFFFFF] = static_cast<uint8_t>(value);
    Memory[(linear + 1) & 0xFFFFF] = static_cast<uint8_t>(value >> 8);
}

uint32_t EmulatedPc::TextBase() const
{
    return Mode() == 7 ? 0xB0000 : 0xB8000;
}

// A row is 160 bytes, 80 cells of character and attribute. Column 3, row 2 is at offset 1 * 160 +
// 2 * 2 = 164. The position is not range-checked.
uint8_t EmulatedPc::CharAt(int column, int row) const
{
    return ReadByte(TextBase() + (row - 1) * 160 + (column - 1) * 2);
}

uint8_t EmulatedPc::AttrAt(int column, int row) const
{
    return ReadByte(TextBase() + (row - 1) * 160 + (column - 1) * 2 + 1);
}

void EmulatedPc::PutCell(int column, int row, uint8_t ch, uint8_t attr)
{
    WriteWord(TextBase() + (row - 1) * 160 + (column - 1) * 2, static_cast<uint16_t>(ch | (attr << 8)));
}

std::vector<uint8_t> EmulatedPc::ScreenCells() const
{
    return std::vector<uint8_t>(Memory.begin() + TextBase(), Memory.begin() + TextBase() + 4000);
}

bool EmulatedPc::CursorHidden() const
{
    // The CRT controller shows no cursor when its start line lies after its end
    // line, or when bit 5 of the start register is set.
    return (CursorStart() & 0x20) != 0 || (CursorStart() & 0x1F) > (CursorEnd() & 0x1F);
}

void EmulatedPc::SetMode(uint8_t mode)
{
    // Bit 7 asks to keep the screen: 83h sets mode 3 without clearing, 03h clears it.
    uint8_t number = mode & 0x7F;
    Memory[VideoModeByte] = number;
    WriteWord(0x44A, number <= 1 ? 40 : 80);
    WriteWord(CursorPos, 0);
    Memory[0x462] = 0;
    if (number == 7) {
        Memory[CursorShape] = 12;
        Memory[CursorShape + 1] = 11;
    } else {
        Memory[CursorShape] = 7;
        Memory[CursorShape + 1] = 6;
    }
    // Blinking and bit 5 of the mode control byte hold the same fact and must change together, as
    // in function 10h of VideoBios.
    Blinking = true;
    Memory[ModeControl] |= 0x20;
    // A mode change drops a user font from block 0, so it must be loaded again afterwards. The
    // other blocks keep their content.
    FontBlocks[0] = FontContent::Rom;
    CharHeight = 16;
    // 0720h is a space in attribute 07h. TextBase depends on the mode byte, which is why that is
    // stored first. From B0000h the 8000h bytes end just below the colour text memory at B8000h.
    bool text = number <= 3 || number == 7;
    if (text && !(mode & 0x80))
        for (uint32_t ofs = 0; ofs < 0x8000; ofs += 2)
            WriteWord(TextBase() + ofs, 0x0720);
}

// The event carries the interrupt flag as it is now; Cli and Sti change the flag first, so their
// events show the new state.
void EmulatedPc::Record(EventKind kind, uint32_t address, uint32_t value)
{
    if (Recording)
        Events.push_back(PcEvent{kind, address, value, InterruptsEnabled});
}

// --- the keyboard ---------------------------------------------------------

void EmulatedPc::TypeKey(uint16_t biosKey)
{
    Typed.push_back(biosKey);
}

void EmulatedPc::TypeText(const std::string& ascii)
{
    // Keys get scan code 0, so 'A' becomes 0041h. The unsigned type keeps characters above 7Fh
    // from spilling into the scan code by sign extension.
    for (unsigned char ch : ascii)
        TypeKey(ch);
}

// Ctrl-Break travels through Typed as the empty key 0000h.
void EmulatedPc::PressCtrlBreak()
{
    TypeKey(0x0000);
}

int EmulatedPc::BufferedKeys() const
{
    // Adding the span handles a tail that has wrapped: head 3Ch and tail 20h give (32 - 60 + 32) %
    // 32 = 4 bytes, two keys.
    int head = ReadWord(KbdHead), tail = ReadWord(KbdTail);
    int span = KbdBufferEnd - KbdBufferStart;
    return ((tail - head + span) % span) / 2;
}

bool EmulatedPc::StoreInBuffer(uint16_t key)
{
    uint16_t tail = ReadWord(KbdTail);
    uint16_t next = static_cast<uint16_t>(tail + 2 == KbdBufferEnd ? KbdBufferStart : tail + 2);
    if (next == ReadWord(KbdHead))
        return false;  // full: the BIOS beeps and drops the key
    WriteWord(0x400 + tail, key);
    WriteWord(KbdTail, next);
    return true;
}

// The buffer must not be empty: there is no check here, and the head would run past the tail.
uint16_t EmulatedPc::TakeFromBuffer()
{
    uint16_t head = ReadWord(KbdHead);
    uint16_t key = ReadWord(0x400 + head);
    WriteWord(KbdHead, static_cast<uint16_t>(head + 2 == KbdBufferEnd ? KbdBufferStart : head + 2));
    return key;
}

// The keyboard interrupt: runs only while interrupts are enabled.
void EmulatedPc::DeliverKeys()
{
    if (!InterruptsEnabled)
        return;
    // Happens even when no key is typed. A program that wants to see the keyboard's answer in the
    // status port must therefore disable interrupts before it writes to port 60h.
    KbdAnswerReady = false;  // the BIOS handler takes the keyboard's answers
    while (!Typed.empty()) {
        uint16_t key = Typed.front();
        Typed.pop_front();
        if (key == 0x0000) {
            // Ctrl-Break: the BIOS empties the buffer, stores the empty key,
            // sets its break bit and calls INT 1Bh, whose handler sets the flag.
            WriteWord(KbdHead, KbdBufferStart);
            WriteWord(KbdTail, KbdBufferStart);
            // Cannot fail, since the ring was just emptied. Keys typed before the break are lost;
            // those queued after it are stored behind the empty key.
            StoreInBuffer(0x0000);
            Memory[BreakByte] |= 0x80;
            BreakFlag = true;
        } else {
            StoreInBuffer(key);
        }
    }
}

bool EmulatedPc::TakeBreakFlag()
{
    // Lets a break still queued in Typed count. With interrupts disabled it stays queued and is
    // reported by a later call.
    DeliverKeys();
    bool hit = BreakFlag;
    BreakFlag = false;
    return hit;
}

bool EmulatedPc::WaitForKey()
{
    if (!WaitForInput || !WaitForInput())
        return false;
    // WaitForInput returning true does not prove a key: it may have typed none, or interrupts may
    // be off, so the buffer decides.
    DeliverKeys();
    return BufferedKeys() > 0;
}

void EmulatedPc::KeyboardBios(Registers& r)
{
    DeliverKeys();
    switch (r.AH) {
    case 0x00:
    case 0x10:
        // With WaitForInput set, the loop asks it again until a key arrives, even after it
        // returned false. Without it no key can come, and the read throws.
        while (BufferedKeys() == 0)
            if (!WaitForKey() && !WaitForInput)
                throw OutOfKeys{};
        r.AX = TakeFromBuffer();
        break;
    case 0x01:
    case 0x11:
        if (BufferedKeys() == 0)
            WaitForKey();
        // Looks again because WaitForKey may have filled the buffer.
        if (BufferedKeys() == 0) {
            r.Flags |= ZeroFlag;
            if (!WaitForInput && ++EmptyPolls > RunawayPolls)
                throw OutOfKeys{};
        } else {
            // Only empty polls in a row count towards RunawayPolls.
            EmptyPolls = 0;
            r.Flags &= ~ZeroFlag;
            // The head does not move, so the next read returns this same key.
            r.AX = ReadWord(0x400 + ReadWord(KbdHead));
        }
        break;
    case 0x02:
        r.AL = Memory[0x417];
        break;
    case 0x05:
        // Goes straight into the ring, past Typed, so it works with interrupts disabled too. AL is
        // 1 when the ring is full.
        r.AL = StoreInBuffer(r.CX) ? 0 : 1;
        break;
    }
}

// --- the video BIOS -------------------------------------------------------

void EmulatedPc::VideoBios(Registers& r)
{
    bool egaOrVga = TheAdapter == Adapter::Vga || TheAdapter == Adapter::Ega;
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
        // The stored position is 0-based, unlike that of CharAt: row 1, column 2 here is CharAt(3,
        // 2).
        uint32_t at = TextBase() + Memory[CursorPos + 1] * 160 + Memory[CursorPos] * 2;
        r.AL = ReadByte(at);
        r.AH = ReadByte(at + 1);
        break;
    }
    case 0x0F:
        r.AL = Mode();
        r.AH = static_cast<uint8_t>(ReadWord(0x44A));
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
        // Both calls load glyphs, but only 10h changes the character height.
        if (r.AL == 0x10 || r.AL == 0x00) {
            int block = r.BL & 7;
            const uint8_t* table = Address(r.ES, r.BP, static_cast<uint16_t>(r.CX * r.BH), false);
            // Each glyph has a 32-byte slot; clearing the lines from BH on removes remains of a
            // taller font. Codes wrap at 256, so glyph 16 of a load starting at F0h is character
            // 0.
            for (int i = 0; i < r.CX; ++i)
                for (int line = 0; line < 32; ++line)
                    FontGlyphs[block][((r.DX + i) & 0xFF) * 32 + line] = line < r.BH ? table[i * r.BH + line] : 0;
            FontBlocks[block] = FontContent::User;
            if (r.AL == 0x10)
                CharHeight = r.BH;
        } else if (r.AL == 0x14 && TheAdapter == Adapter::Vga) {
            // Only marks the block: glyph bytes of an earlier user font stay in FontGlyphs.
            FontBlocks[r.BL & 7] = FontContent::Rom;
            CharHeight = 16;
        } else if (r.AL == 0x11) {
            FontBlocks[r.BL & 7] = FontContent::Rom;
            CharHeight = 14;
        }
        break;
    case 0x12:
        // On a CGA or MDA the registers stay as they were, and BL still being 10h tells the caller
        // there is no EGA or VGA.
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

// --- ports ----------------------------------------------------------------

uint8_t EmulatedPc::KbdStatus()
{
    if (KbdSilent)
        return 0x02;  // input buffer full for ever, nothing to read
    uint8_t status = 0;
    // Each status read uses up one busy count, and the answer shows only after the last. With
    // KbdBusyReads at 1 and interrupts off, the reads after a write give 02h, then 01h.
    if (KbdBusy > 0) {
        --KbdBusy;
        status |= 0x02;
    } else if (KbdAnswerReady) {
        status |= 0x01;
    }
    return status;
}

uint8_t EmulatedPc::In(uint16_t port)
{
    DeliverKeys();
    // What a port without a case below reads as.
    uint8_t value = 0xFF;
    switch (port) {
    case 0x3DA: {
        // Four reads a scan line, the last in the horizontal retrace; 20 of
        // every 220 lines are the vertical retrace.
        uint32_t at = StatusReads++;
        // The pattern repeats after 880 reads: read 3 gives 01h, reads 800 to 879 give 09h.
        uint32_t line = at / 4 % 220;
        value = line >= 200 ? 0x09 : (at % 4 == 3 ? 0x01 : 0x00);
        break;
    }
    case 0x60:
        value = KbdAnswer;
        KbdAnswerReady = false;
        break;
    case 0x64:
        value = KbdStatus();
        break;
    case 0x61:
        value = Port61;
        break;
    }
    Record(EventKind::PortIn, port, value);
    return value;
}

void EmulatedPc::Out(uint16_t port, uint8_t value)
{
    // Recorded before the port acts, so writes to a silent keyboard or an unhandled port are in
    // the record too.
    Record(EventKind::PortOut, port, value);
    switch (port) {
    case 0x60:
        if (KbdSilent)
            break;
        KbdReceived.push_back(value);
        KbdBusy = KbdBusyReads;
        // The byte is refused KbdRefuseCount times and then acknowledged, so a sender that repeats
        // it gets through. Refused bytes are in KbdReceived as well.
        if (value == KbdRefuseByte && KbdRefuseCount > 0) {
            --KbdRefuseCount;
            KbdAnswer = 0xFE;  // resend
        } else {
            KbdAnswer = 0xFA;  // acknowledge
        }
        KbdAnswerReady = true;
        break;
    case 0x61:
        Port61 = value;
        break;
    case 0x42:
        // Channel 2 in low-then-high mode: the low byte first.
        TimerDivisor = TimerLowNext ? static_cast<uint16_t>((TimerDivisor & 0xFF00) | value)
                                    : static_cast<uint16_t>((TimerDivisor & 0x00FF) | (value << 8));
        // Divisor 04A9h arrives as A9h, then 04h; between the two writes TimerDivisor holds a mix
        // of old and new.
        TimerLowNext = !TimerLowNext;
        break;
    case 0x43:
        // The top two bits 10 select channel 2; B6h does. The next byte to port 42h is then a low
        // byte, whatever came before.
        if ((value & 0xC0) == 0x80)
            TimerLowNext = true;
        break;
    }
    DeliverKeys();
}

void EmulatedPc::Cli()
{
    DeliverKeys();  // keys typed before the instruction reached the buffer first
    InterruptsEnabled = false;
    Record(EventKind::DisableInts, 0, 0);
}

void EmulatedPc::Sti()
{
    // Must precede DeliverKeys, which does nothing while the flag is off. Keys typed since Cli
    // reach the buffer here.
    InterruptsEnabled = true;
    Record(EventKind::EnableInts, 0, 0);
    DeliverKeys();
}

// --- memory ---------------------------------------------------------------

static bool IsVideoMemory(uint32_t linear)
{
    return linear >= 0xA0000 && linear < 0xC0000;
}

FarPtr EmulatedPc::MapObject(const void* object, uint16_t bytes)
{
    const uint8_t* host = static_cast<const uint8_t*>(object);
    // An object mapped before keeps its segment, and its size only grows, so repeated calls do not
    // use up segments.
    for (size_t i = 0; i < Mappings.size(); ++i)
        if (Mappings[i].Host == host) {
            Mappings[i].Bytes = std::max(Mappings[i].Bytes, bytes);
            return FarPtr{static_cast<uint16_t>(MappedBase + i), 0};
        }
    // With all segments used, numbering starts over, and far pointers handed out earlier no longer
    // stand for their objects.
    if (Mappings.size() >= MappedLimit - MappedBase)
        Mappings.clear();
    // Keeps the host pointer, not a copy: the object must live as long as its far pointer is used.
    Mappings.push_back(Mapping{host, bytes});
    return FarPtr{static_cast<uint16_t>(MappedBase + Mappings.size() - 1), 0};
}

uint8_t* EmulatedPc::Address(uint16_t seg, uint16_t ofs, uint16_t bytes, bool write)
{
    (void)write;
    if (seg >= MappedBase && seg < MappedBase + Mappings.size()) {
        const Mapping& m = Mappings[seg - MappedBase];
        // Widened to 32 bits so that offset plus length cannot wrap past the check.
        if (static_cast<uint32_t>(ofs) + bytes > m.Bytes)
            throw std::out_of_range("access beyond a mapped program object");
        // Points into the program's own object, so what a handler writes there the program sees
        // directly.
        return const_cast<uint8_t*>(m.Host) + ofs;
    }
    // B800h:00A4h becomes B80A4h. FFFFh:0010h is 100000h, which throws for even one byte instead
    // of wrapping as ReadWord does.
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (linear + bytes > Memory.size())
        throw std::out_of_range("access beyond emulated memory");
    return Memory.data() + linear;
}

uint8_t EmulatedPc::Peek(uint16_t seg, uint16_t ofs)
{
    uint8_t value = *Address(seg, ofs, 1, false);
    // For a mapped object this is no real address, but it cannot look like video memory: segments
    // below 6000h end under 70000h.
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (IsVideoMemory(linear))
        Record(EventKind::VideoRead, linear, value);
    return value;
}

void EmulatedPc::Poke(uint16_t seg, uint16_t ofs, uint8_t value)
{
    *Address(seg, ofs, 1, true) = value;
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (IsVideoMemory(linear))
        Record(EventKind::VideoWrite, linear, value);
}

uint16_t EmulatedPc::PeekW(uint16_t seg, uint16_t ofs)
{
    const uint8_t* at = Address(seg, ofs, 2, false);
    uint16_t value = static_cast<uint16_t>(at[0] | (at[1] << 8));
    // A word makes one event, with the address of its low byte.
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (IsVideoMemory(linear))
        Record(EventKind::VideoRead, linear, value);
    return value;
}

void EmulatedPc::PokeW(uint16_t seg, uint16_t ofs, uint16_t value)
{
    uint8_t* at = Address(seg, ofs, 2, true);
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (IsVideoMemory(linear))
        Record(EventKind::VideoWrite, linear, value);
}

void EmulatedPc::CopyFrom(uint16_t seg, uint16_t ofs, void* dest, uint16_t bytes)
{
    std::memcpy(dest, Address(seg, ofs, bytes, false), bytes);
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (IsVideoMemory(linear))
        Record(EventKind::VideoRead, linear, bytes);
}

void EmulatedPc::CopyTo(const void* src, uint16_t seg, uint16_t ofs, uint16_t bytes)
{
    std::memcpy(Address(seg, ofs, bytes, true), src, bytes);
    // The start address alone decides whether the copy counts as a video access, and the event
    // holds the byte count, not the data.
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (IsVideoMemory(linear))
        Record(EventKind::VideoWrite, linear, bytes);
}

// --- interrupts -----------------------------------------------------------

void EmulatedPc::Interrupt(uint8_t vector, Registers& r)
{
    // Recorded first, because the handler may overwrite AX.
    Record(EventKind::Interrupt, vector, r.AX);
    DeliverKeys();
    switch (vector) {
    case 0x10:
        VideoBios(r);
        break;
    case 0x15:
        if (r.AH == 0x86) {
            // CX:DX is the time in microseconds: 000Fh:4240h is one second. Emulation only adds it
            // up; real waiting is left to OnWait.
            uint32_t us = (static_cast<uint32_t>(r.CX) << 16) | r.DX;
            WaitedMicroseconds += us;
            if (OnWait)
                OnWait(us);
            r.Flags &= ~CarryFlag;
        } else {
            // Carry tells the caller that this function of INT 15h is not supported.
            r.Flags |= CarryFlag;
        }
        break;
    case 0x16:
        KeyboardBios(r);
        break;
    case 0x21:
        Dos(r);
        break;
    }
}
