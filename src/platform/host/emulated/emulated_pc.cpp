// The emulated PC's memory and how the seam reaches it, the ports, the
// interrupt flag, and the dispatch of software interrupts to the emulated
// BIOS and DOS (emulated_video.cpp, emulated_keyboard.cpp, emulated_dos.cpp).
#include "platform/host/emulated/emulated_pc.h"
#include <cstring>
#include <stdexcept>
#include "platform/host/emulated/bios_data.h"

EmulatedPc* CurrentPc = nullptr;

// Program objects handed to an interrupt are mapped at segments from here on.
static const uint16_t MappedBase = 0x2000;
// Exclusive: 6000h - 2000h leaves 16384 segments, one for each mapped object.
static const uint16_t MappedLimit = 0x6000;

EmulatedPc::EmulatedPc(Adapter adapter) : Memory(0x100000), TheAdapter(adapter), FontGlyphs(8 * 256 * 32)
{
    for (auto& block : FontBlocks)
        block = FontContent::Unset;
    // Both offsets are below 100h, so the low byte is enough; the high byte is still zero from the
    // construction of Memory.
    Memory[KbdBufferStartWord] = KbdBufferStart;
    Memory[KbdBufferEndWord] = KbdBufferEnd;
    WriteWord(KbdHead, KbdBufferStart);
    WriteWord(KbdTail, KbdBufferStart);
    SetMode(adapter == Adapter::Mda ? 7 : 3);
    // Every vector points into the BIOS until a program takes one over.
    for (int v = 0; v < 256; ++v) {
        // Each vector gets an address of its own, 8 bytes apart: INT 10h points to F000:1080h.
        WriteWord(v * 4, static_cast<uint16_t>(0x1000 + v * 8));
        WriteWord(v * 4 + 2, 0xF000);
    }
}

uint32_t EmulatedPc::Vector(uint8_t number) const
{
    // Segment in the upper half, offset in the lower: INT 21h as set by the constructor gives
    // F0001108h.
    return (static_cast<uint32_t>(ReadWord(number * 4 + 2)) << 16) | ReadWord(number * 4);
}

uint16_t EmulatedPc::ReadWord(uint32_t linear) const
{
    return static_cast<uint16_t>(ReadByte(linear) | (ReadByte(linear + 1) << 8));
}

void EmulatedPc::WriteWord(uint32_t linear, uint16_t value)
{
    // Each byte wraps at 1 MB by itself: a word written at FFFFFh puts its high byte at address 0.
    // Nothing is recorded here, unlike in Poke and PokeW.
    Memory[linear & 0xFFFFF] = static_cast<uint8_t>(value);
    Memory[(linear + 1) & 0xFFFFF] = static_cast<uint8_t>(value >> 8);
}

uint32_t EmulatedPc::TextBase() const
{
    return Mode() == 7 ? 0xB0000 : 0xB8000;
}

uint8_t EmulatedPc::CharAt(int column, int row) const
{
    // Columns and rows count from 1, and a row is 80 cells of two bytes: column 3 of row 2 is at
    // 160 + 4 = 164 from the base.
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
    // 4000 bytes are 80 x 25 cells of character and attribute, whatever number of rows the mode
    // shows.
    return std::vector<uint8_t>(Memory.begin() + TextBase(), Memory.begin() + TextBase() + 4000);
}

void EmulatedPc::Record(EventKind kind, uint32_t address, uint32_t value)
{
    // Counted even when nothing is recorded: WaitForKey compares the count between polls to tell a
    // bare polling loop from one that does other work.
    ++Activity;
    if (Recording)
        Events.push_back(PcEvent{kind, address, value, InterruptsEnabled});
}

// --- ports ----------------------------------------------------------------

uint8_t EmulatedPc::In(uint16_t port)
{
    // With interrupts enabled this also clears KbdAnswerReady, as the BIOS handler would take the
    // answer. A program that polls port 64h for the answer itself must disable interrupts first.
    DeliverKeys();
    uint8_t value = 0xFF;
    switch (port) {
    case 0x3DA: {
        // Four reads a scan line, the last in the horizontal retrace; 20 of
        // every 220 lines are the vertical retrace.
        uint32_t at = StatusReads++;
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
    Record(EventKind::PortOut, port, value);
    switch (port) {
    case 0x60:
        if (KbdSilent)
            break;
        KbdReceived.push_back(value);
        // The next KbdBusyReads reads of port 64h report a full input buffer; only after them does
        // the answer show as ready.
        KbdBusy = KbdBusyReads;
        // Each refusal uses up one count: with KbdRefuseCount at 2, the third sending of the byte
        // is acknowledged.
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
        // A divisor of 1234h arrives as 34h, then 12h; each write replaces one half and keeps the
        // other.
        TimerLowNext = !TimerLowNext;
        break;
    case 0x43:
        // The top two bits choose the channel, 10b being channel 2. A command such as B6h restarts
        // the pair, so the next byte to port 42h is a low one even if the last pair was cut short.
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
    // The flag comes first because DeliverKeys does nothing while interrupts are disabled; keys
    // typed since Cli reach the buffer in the call below.
    InterruptsEnabled = true;
    Record(EventKind::EnableInts, 0, 0);
    DeliverKeys();
}

// --- memory ---------------------------------------------------------------

// Accesses to video memory (A000h-BFFFh) go into the record.
void EmulatedPc::RecordVideo(EventKind kind, uint16_t seg, uint16_t ofs, uint32_t value)
{
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (linear >= 0xA0000 && linear < 0xC0000)
        Record(kind, linear, value);
    else
        ++Activity;
}

// An object is known by its host address: mapping it again returns the same segment and keeps the
// larger size. The segment is MappedBase plus an index, not a real location, so one object cannot
// be reached from another's segment.
FarPtr EmulatedPc::MapObject(const void* object, uint16_t bytes)
{
    const uint8_t* host = static_cast<const uint8_t*>(object);
    for (size_t i = 0; i < Mappings.size(); ++i)
        if (Mappings[i].Host == host) {
            Mappings[i].Bytes = std::max(Mappings[i].Bytes, bytes);
            return FarPtr{static_cast<uint16_t>(MappedBase + i), 0};
        }
    // A full table starts over at MappedBase, so a far pointer from here holds only until then.
    if (Mappings.size() >= MappedLimit - MappedBase)
        Mappings.clear();
    Mappings.push_back(Mapping{host, bytes});
    return FarPtr{static_cast<uint16_t>(MappedBase + Mappings.size() - 1), 0};
}

// Turns seg:ofs into a host pointer good for the given number of bytes. Mapped objects take
// precedence over emulated memory at the same segments. A range that does not fit throws instead
// of wrapping: FFFF:0010h is linear 100000h, just past the end.
uint8_t* EmulatedPc::Address(uint16_t seg, uint16_t ofs, uint16_t bytes, bool write)
{
    if (seg >= MappedBase && seg < MappedBase + Mappings.size()) {
        const Mapping& m = Mappings[seg - MappedBase];
        if (static_cast<uint32_t>(ofs) + bytes > m.Bytes)
            throw std::out_of_range("access beyond a mapped program object");
        return const_cast<uint8_t*>(m.Host) + ofs;
    }
    uint32_t linear = (static_cast<uint32_t>(seg) << 4) + ofs;
    if (linear + bytes > Memory.size())
        throw std::out_of_range("access beyond emulated memory");
    bool video = linear >= 0xA0000 && linear + bytes <= 0xC0000;
    bool biosData = linear >= BiosDataArea && linear + bytes <= BiosDataEnd;
    // Stray writes are counted, not refused. The whole range must lie in one area: two bytes at
    // 4FFh reach past the BIOS data and count as stray.
    if (write && !video && !biosData)
        ++StrayWrites;
    return Memory.data() + linear;
}

uint8_t EmulatedPc::Peek(uint16_t seg, uint16_t ofs)
{
    uint8_t value = *Address(seg, ofs, 1, false);
    RecordVideo(EventKind::VideoRead, seg, ofs, value);
    return value;
}

void EmulatedPc::Poke(uint16_t seg, uint16_t ofs, uint8_t value)
{
    *Address(seg, ofs, 1, true) = value;
    RecordVideo(EventKind::VideoWrite, seg, ofs, value);
}

uint16_t EmulatedPc::PeekW(uint16_t seg, uint16_t ofs)
{
    const uint8_t* at = Address(seg, ofs, 2, false);
    uint16_t value = static_cast<uint16_t>(at[0] | (at[1] << 8));
    // One event for the whole word, not one for each byte.
    RecordVideo(EventKind::VideoRead, seg, ofs, value);
    return value;
}

void EmulatedPc::PokeW(uint16_t seg, uint16_t ofs, uint16_t value)
{
    uint8_t* at = Address(seg, ofs, 2, true);
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    RecordVideo(EventKind::VideoWrite, seg, ofs, value);
}

void EmulatedPc::CopyFrom(uint16_t seg, uint16_t ofs, void* dest, uint16_t bytes)
{
    std::memcpy(dest, Address(seg, ofs, bytes, false), bytes);
    // For block copies the event's value is the byte count, not the data.
    RecordVideo(EventKind::VideoRead, seg, ofs, bytes);
}

void EmulatedPc::CopyTo(const void* src, uint16_t seg, uint16_t ofs, uint16_t bytes)
{
    std::memcpy(Address(seg, ofs, bytes, true), src, bytes);
    RecordVideo(EventKind::VideoWrite, seg, ofs, bytes);
}

// --- interrupts -----------------------------------------------------------

void EmulatedPc::Interrupt(uint8_t vector, Registers& r)
{
    // Logged before the handler runs: Calls keeps the registers as passed in, and a call that
    // leaves by an exception, such as DOS terminate, is still on record.
    Record(EventKind::Interrupt, vector, r.AX);
    if (Recording)
        Calls.push_back(InterruptCall{vector, r});
    DeliverKeys();
    // Goes by the number and not through the vector table, so a vector the program has replaced
    // does not change what runs here. Other numbers leave the registers as they were.
    switch (vector) {
    case 0x10:
        VideoBios(r);
        break;
    case 0x15:
        if (r.AH == 0x86) {
            // CX is the high word: CX = 1 and DX = 0 wait 65536 microseconds. The time is only
            // added up here; OnWait, when set, decides what else happens.
            uint32_t us = (static_cast<uint32_t>(r.CX) << 16) | r.DX;
            WaitedMicroseconds += us;
            if (OnWait)
                OnWait(us);
            r.Flags &= ~CarryFlag;
        } else {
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
