// The emulated PC of the host build: owns all emulated hardware state, the
// memory with the BIOS data area and text memory, the video and keyboard BIOS,
// the ports, the interrupt flag and what DOS the system needs, and a record of
// what happened that tests read. The seam (system/pc.h) forwards to CurrentPc.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <new>
#include <utility>
#include <functional>
#include <string>
#include <vector>
#include "platform/host/emulated/bios_data.h"
#include "system/pc.h"

enum class Adapter { Vga, Ega, Cga, Mda };

// The allocator of the emulated PC's large blocks: their memory comes zeroed
// from calloc and is not value-initialised again, so a page of the emulated
// megabyte or of the character generator takes no memory of the host until
// something writes to it.
template <typename T>
struct UntouchedAllocator {
    using value_type = T;
    UntouchedAllocator() = default;
    template <typename U>
    UntouchedAllocator(const UntouchedAllocator<U>&) {}
    T* allocate(size_t count)
    {
        void* block = std::calloc(count, sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { std::free(block); }
    template <typename U>
    void construct(U*) noexcept {}  // calloc's zero is the value
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    bool operator==(const UntouchedAllocator&) const = default;
};
using UntouchedBytes = std::vector<uint8_t, UntouchedAllocator<uint8_t>>;

enum class EventKind { PortIn, PortOut, DisableInts, EnableInts, VideoRead, VideoWrite, Interrupt };

// One entry of the record. Address is the port, the linear address of a video
// access, or the interrupt vector; Value is the byte moved, the bytes copied,
// or AX at an interrupt call.
struct PcEvent {
    EventKind Kind;
    uint32_t Address;
    uint32_t Value;
    bool InterruptsOn;
};

// Thrown when the emulated program ends through DOS's terminate service.
struct ProgramExit {
    int Code;
};

// Thrown when the system waits for a key and the test has no more to give.
struct OutOfKeys {};

// One load-and-execute call as DOS received it, with the state of the machine
// at that moment.
struct ExecRequest {
    std::string Program;            // the zero-terminated path DOS got
    std::vector<uint8_t> Tail;      // length byte, characters, carriage return
    std::string TailText;           // the characters alone
    std::vector<uint8_t> Fcb1, Fcb2;  // the two file control blocks, 16 bytes each
    uint16_t EnvironmentSeg = 0;
    std::vector<uint8_t> Screen;    // the 4000 displayed bytes
    bool RomFont = false;
    int CharHeight = 0, Rows = 0;   // scan lines of a character, text rows shown
    uint8_t CursorStart = 0, CursorEnd = 0;
    bool Blinking = false;
    std::vector<uint32_t> Vectors;  // the 256 interrupt vectors, segment high
    bool Native = false;            // a program of the host's own, not looked for in DosFolder
};

// What a font block of the character generator holds.
enum class FontContent { Unset, Rom, User };

class EmulatedPc {
public:
    explicit EmulatedPc(Adapter adapter = Adapter::Vga);

    // Memory, by linear address (segment * 16 + offset).
    UntouchedBytes Memory;
    uint8_t ReadByte(uint32_t linear) const { return Memory[linear & 0xFFFFF]; }
    uint16_t ReadWord(uint32_t linear) const;
    void WriteWord(uint32_t linear, uint16_t value);

    // Text memory of the current mode, and one of its cells (1-based).
    uint32_t TextBase() const;
    uint8_t CharAt(int column, int row) const;
    uint8_t AttrAt(int column, int row) const;
    void PutCell(int column, int row, uint8_t ch, uint8_t attr);
    std::vector<uint8_t> ScreenCells() const;  // the 4000 displayed bytes

    // Video BIOS state.
    Adapter TheAdapter;
    void SetMode(uint8_t mode);
    uint8_t Mode() const { return Memory[VideoModeByte]; }
    int CursorColumn() const { return Memory[CursorPos] + 1; }
    int CursorRow() const { return Memory[CursorPos + 1] + 1; }
    uint8_t CursorStart() const { return Memory[CursorShape + 1]; }
    uint8_t CursorEnd() const { return Memory[CursorShape]; }
    bool CursorHidden() const;
    bool Blinking = true;  // attribute bit 7 blinks; false: bright backgrounds
    FontContent FontBlocks[8];
    // The character generator: eight blocks of 256 glyphs of 32 lines.
    uint8_t* FontGlyph(int block) { return FontGlyphs.data() + block * 256 * 32; }
    const uint8_t* FontGlyph(int block) const { return FontGlyphs.data() + block * 256 * 32; }
    int CharHeight = 16;
    bool RomFontActive() const { return FontBlocks[0] == FontContent::Rom; }
    // An EGA or VGA shows as many rows as characters of CharHeight fit its
    // scan lines (EGA 350, VGA 400); the BIOS keeps the count at 40:84h. A
    // CGA or MDA always shows 25.
    int Rows() const;

    // Keyboard: keys typed wait in Typed until the keyboard interrupt, which
    // runs only while interrupts are enabled, moves them into the BIOS buffer.
    // A key is a BIOS key word: scan code high, character low.
    std::deque<uint16_t> Typed;
    void TypeKey(uint16_t biosKey);
    void PressCtrlBreak();
    bool BreakFlag = false;  // set by the platform's Ctrl-Break handler
    bool TakeBreakFlag();
    int BufferedKeys() const;
    // Called when the system asks for a key and none is waiting: may type keys
    // (the front end waits for the terminal here). Without it, or when it
    // returns false, a waiting read throws OutOfKeys.
    std::function<bool()> WaitForInput;
    // True while WaitForInput runs for a poll that found no key when the
    // system has done nothing since its last such poll but poll again: it
    // waits for a key and nothing else, so the front end may block until
    // input comes.
    bool OnlyPolling() const { return OnlyPollingNow; }

    // Keyboard controller and keyboard on ports 60h and 64h.
    bool KbdSilent = false;      // nothing answers: the input buffer never empties
    uint8_t KbdRefuseByte = 0;   // this byte is answered with FEh ...
    int KbdRefuseCount = 0;      // ... this many times
    int KbdBusyReads = 1;        // status reads with the input buffer full after a write
    std::vector<uint8_t> KbdReceived;  // bytes the keyboard took

    // Timer channel 2 and the speaker gate.
    uint16_t TimerDivisor = 0;
    uint8_t Port61 = 0;
    uint64_t WaitedMicroseconds = 0;
    std::function<void(uint32_t microseconds)> OnWait;  // the front end sleeps here

    // The CGA status register: bit 0 display inactive, bit 3 vertical retrace;
    // both move as the port is read.
    uint32_t StatusReads = 0;

    // The interrupt flag.
    bool InterruptsEnabled = true;

    // DOS.
    std::string Stdout;  // what was written to standard output
    int ExitCode = -1;
    std::string DosFolder = ".";  // the current directory: a host folder
    std::vector<std::pair<std::string, uint8_t>> FilesOpened;  // name and access mode of every open, while Recording
    std::vector<ExecRequest> Executions;  // every load-and-execute call
    uint32_t Vector(uint8_t number) const;  // segment high, offset low
    // Runs the program of a load-and-execute call: returns 0 when it ran, or
    // the DOS error code of a refused call. A program that is not in
    // DosFolder is refused as not found before it is called; unset, every
    // other call succeeds at once.
    std::function<uint16_t(const ExecRequest&)> OnExecute;
    // Told of a load-and-execute call refused because its program is not in
    // DosFolder (no name DOS takes for it, or more than one), so that the
    // host can say why.
    std::function<void(const ExecRequest&)> OnNotFound;
    // Told of an open refused because several files in DosFolder are its
    // name apart from case, which DOS's own error cannot say.
    std::function<void(const std::string& name)> OnSeveralNamed;
    // Set through the seam (ExecNativeNext): the next load-and-execute call
    // runs a program of the host's own, which OnExecute looks for itself.
    bool NativeNext = false;
    // The menu file the launcher opens (MenuFileName): KALDRO.INI in
    // DosFolder, or the file kaldro --menu names, which DOS opens by that
    // very name wherever it is.
    std::string MenuFile = "KALDRO.INI";

    // The record: Events, every software interrupt with the registers it was
    // raised with, and FilesOpened above. Off, nothing is kept, so a long
    // session does not grow it.
    bool Recording = true;
    std::vector<PcEvent> Events;
    struct InterruptCall {
        uint8_t Vector;
        Registers In;
    };
    std::vector<InterruptCall> Calls;
    // Writes of the system's through the seam that land in emulated memory
    // other than video memory and the BIOS data area: none is ever expected.
    uint32_t StrayWrites = 0;
    void Record(EventKind kind, uint32_t address, uint32_t value);

    // The seam's operations.
    void Interrupt(uint8_t vector, Registers& r);
    uint8_t In(uint16_t port);
    void Out(uint16_t port, uint8_t value);
    void Cli();
    void Sti();
    uint8_t Peek(uint16_t seg, uint16_t ofs);
    void Poke(uint16_t seg, uint16_t ofs, uint8_t value);
    uint16_t PeekW(uint16_t seg, uint16_t ofs);
    void PokeW(uint16_t seg, uint16_t ofs, uint16_t value);
    void CopyFrom(uint16_t seg, uint16_t ofs, void* dest, uint16_t bytes);
    void CopyTo(const void* src, uint16_t seg, uint16_t ofs, uint16_t bytes);
    FarPtr MapObject(const void* object, uint16_t bytes);

private:
    UntouchedBytes FontGlyphs;
    struct Mapping {
        const uint8_t* Host;
        uint16_t Bytes;
    };
    std::vector<Mapping> Mappings;  // segment MappedBase + i is program object i
    uint8_t* MappedByte(uint16_t seg, uint16_t ofs, uint16_t bytes);
    uint8_t* Address(uint16_t seg, uint16_t ofs, uint16_t bytes, bool write);
    void RecordVideo(EventKind kind, uint16_t seg, uint16_t ofs, uint32_t value);
    void DeliverKeys();
    int EmptyPolls = 0;
    uint64_t Activity = 0;           // seam operations so far
    uint64_t ActivityAtEmptyPoll = 0;  // Activity just after the last poll that found no key
    bool OnlyPollingNow = false;
    bool StoreInBuffer(uint16_t key);
    uint16_t TakeFromBuffer();
    bool WaitForKey();
    void VideoBios(Registers& r);
    void SetCharHeight(int lines);
    void KeyboardBios(Registers& r);
    void Dos(Registers& r);
    std::string AsciizAt(uint16_t seg, uint16_t ofs);
    void OpenFile(Registers& r);
    void ReadFile(Registers& r);
    void ParseFileName(Registers& r);
    void Execute(Registers& r);
    std::map<uint16_t, int> OpenFiles;  // DOS handle to host file descriptor
    uint8_t KbdStatus();
    uint8_t KbdAnswer = 0;
    bool KbdAnswerReady = false;
    int KbdBusy = 0;
    bool TimerLowNext = true;
};

extern EmulatedPc* CurrentPc;
