// KTEST.COM, the test driver: runs a program (the launcher, or a stand-in game
// alone) with load-and-execute and feeds it the keys of SCRIPT.TXT through the
// keyboard BIOS, saving the screen at the script's marks. Afterwards it writes
// RESULT.TXT: the exit code, the vectors before and after, and what the
// launcher's info block and painted stack say of its memory.
//
// SCRIPT.TXT: the program's name, then tokens separated by blanks or line ends:
//   M xx   set video mode xx before the program starts
//   R xx   load the ROM's 8x8 font (50 rows, 43 on an EGA) and put the cursor
//          on row xx (from 0) before the program starts
//   H      start the program with ESP's upper half set
//   P      profile the program up to its first wait for a key: PROFILE.BIN
//          holds the IP and CS of each timer interrupt, ProfileRate times a
//          BIOS tick
//   S      save the screen to SCRNnn.BIN (nn counts the marks from 01)
//   F      save the character generator's plane 2 to FONTnn.BIN
//   xxxx   a BIOS key word (scan code, character) in hexadecimal
// Each key is stored with INT 16h AH=05h when the program polls or reads the
// keyboard and the buffer is empty; marks are taken at that moment too, so the
// screen is the one the program shows while it waits.
#include "dos_files.h"
#include "driver_asm.h"
#include "system/dos_services.h"
#include "system/pc.h"
#include "video_state.h"

static const uint16_t SaveMark = 0xFFFF;
static const uint16_t FontMark = 0xFFFE;

static uint8_t Script[2048];
static char Program[80];       // zero-terminated
static int16_t StartMode = -1;  // the M token's mode, or -1
static int16_t StartRowIn50Rows = -1;  // the R token's row, or -1
static bool Profile;                    // the P token
static uint16_t Items[512];
static uint16_t ItemCount;
static uint16_t NextItem;
static uint8_t MarkCount;
static bool RanOut;
static uint16_t ChildPsp;      // the program's PSP, noted at its first poll

// Screens, and the 8 KB of glyphs, are put together here before writing.
static uint8_t Buffer[8192];

static bool IsBlank(uint8_t ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == 0x1A;
}

static int HexDigit(uint8_t ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

// Splits the script into the program name and the items; false when a token
// is not understood.
static bool ParseScript(uint16_t length)
{
    uint16_t at = 0;
    bool first = true;
    bool modeNext = false;
    bool rowNext = false;
    while (at < length) {
        while (at < length && IsBlank(Script[at]))
            ++at;
        uint16_t start = at;
        while (at < length && !IsBlank(Script[at]))
            ++at;
        uint16_t len = at - start;
        if (len == 0)
            break;
        const uint8_t* token = Script + start;
        if (first) {
            if (len >= sizeof Program)
                return false;
            for (uint16_t i = 0; i < len; ++i)
                Program[i] = static_cast<char>(token[i]);
            Program[len] = 0;
            first = false;
            continue;
        }
        uint16_t value = 0;
        bool hex = len <= 4;
        for (uint16_t i = 0; i < len && hex; ++i) {
            int digit = HexDigit(token[i]);
            hex = digit >= 0;
            value = static_cast<uint16_t>(value * 16 + digit);
        }
        if (modeNext || rowNext) {
            if (!hex)
                return false;
            (modeNext ? StartMode : StartRowIn50Rows) = static_cast<int16_t>(value & 0xFF);
            modeNext = rowNext = false;
        } else if (len == 1 && token[0] == 'M') {
            modeNext = true;
        } else if (len == 1 && token[0] == 'R') {
            rowNext = true;
        } else if (len == 1 && token[0] == 'P') {
            Profile = true;
        } else if (len == 1 && token[0] == 'H') {
            ExecWithEspSet = 1;
        } else if (len == 1 && token[0] == 'S') {
            Items[ItemCount++] = SaveMark;
        } else if (len == 1 && token[0] == 'F') {
            Items[ItemCount++] = FontMark;
        } else if (hex && len == 4) {
            Items[ItemCount++] = value;
        } else {
            return false;
        }
        if (ItemCount == sizeof Items / sizeof Items[0])
            return false;
    }
    return !first && !modeNext && !rowNext;
}

// "SCRN" or "FONT", two decimal digits, ".BIN".
static void MarkName(char* name, const char* stem, uint8_t number)
{
    for (int i = 0; i < 4; ++i)
        name[i] = stem[i];
    name[4] = static_cast<char>('0' + number / 10 % 10);
    name[5] = static_cast<char>('0' + number % 10);
    const char* ext = ".BIN";
    for (int i = 0; i < 5; ++i)
        name[6 + i] = ext[i];
}

static void SaveScreen(const char* name)
{
    CopyFromFar(TextSegment(), 0, Buffer, ScreenBytes);
    ScreenTrailer trailer;
    ReadTrailer(trailer);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&trailer);
    for (uint16_t i = 0; i < sizeof trailer; ++i)
        Buffer[ScreenBytes + i] = bytes[i];
    WriteFarFile(name, OwnSegment(), FarPointerOf(Buffer).Ofs, ScreenBytes + sizeof trailer);
}

static void SaveFont(const char* name)
{
    AdapterKind adapter = FindAdapter();
    if (adapter != AdapterKind::Vga && adapter != AdapterKind::Ega)
        return;  // no character generator to read
    OpenPlane2();
    CopyFromFar(0xA000, 0, Buffer, sizeof Buffer);
    ClosePlane2();
    WriteFarFile(name, OwnSegment(), FarPointerOf(Buffer).Ofs, sizeof Buffer);
}

static void SaveMarkFile(uint16_t item)
{
    char name[12];
    ++MarkCount;
    MarkName(name, item == SaveMark ? "SCRN" : "FONT", MarkCount);
    if (item == SaveMark)
        SaveScreen(name);
    else
        SaveFont(name);
}

static uint16_t CurrentPsp()
{
    Registers r{};
    r.AH = 0x62;
    Intr(0x21, r);
    return r.BX;
}

// The timer's channel 0 in mode 2, which counts down by one from 65,536 at
// 1,193,182 Hz and so can be read at any time; the BIOS's tick (0040:006C)
// comes at the same rate as with its own mode 3.
static void TimerCountsByOne(bool on)
{
    PortOut(0x43, on ? 0x34 : 0x36);  // channel 0, low then high byte, mode 2 or 3
    PortOut(0x40, 0);
    PortOut(0x40, 0);
}

// Timer counts since midnight: the BIOS's ticks and the count within one.
static uint32_t TimerNow()
{
    DisableInterrupts();
    PortOut(0x43, 0x00);  // latch channel 0
    uint16_t count = PortIn(0x40);
    count = static_cast<uint16_t>(count | PortIn(0x40) << 8);
    uint16_t ticks = PeekWord(0x40, 0x6C);
    PortOut(0x20, 0x0A);  // the interrupt controller's request register
    if ((PortIn(0x20) & 0x01) && count > 0x8000)
        ++ticks;  // the count went round, the tick is not counted yet
    EnableInterrupts();
    return (static_cast<uint32_t>(ticks) << 16) + static_cast<uint16_t>(0 - count);
}

static uint32_t ExecTime;       // at the load-and-execute of the program
static uint32_t FirstPollTime;  // at its first wait for a key
static uint32_t FirstKeyTime;   // when the first key went into the buffer
static uint32_t FirstKeyDone;   // at the wait for a key after it

extern "C" void ServeKeyboardPoll()
{
    if (PeekWord(0x40, 0x1A) != PeekWord(0x40, 0x1C))
        return;  // a key is waiting: the BIOS answers as usual
    // DOS itself may look at the keyboard while it writes to the console (for
    // Ctrl-C and Ctrl-S; DOSBox-X does): that is not the program waiting for
    // a key, and ending the program from inside DOS would leave DOS broken.
    // The program is a .COM image, whose code segment is its PSP.
    if (CallerCS != CurrentPsp())
        return;
    if (ChildPsp == 0) {
        Sampling = 0;
        ChildPsp = CurrentPsp();
        FirstPollTime = TimerNow();
    } else if (FirstKeyTime != 0 && FirstKeyDone == 0) {
        FirstKeyDone = TimerNow();
    }
    while (NextItem < ItemCount) {
        uint16_t item = Items[NextItem++];
        if (item == SaveMark || item == FontMark) {
            SaveMarkFile(item);
            continue;
        }
        Registers r{};
        r.AH = 0x05;  // store a keystroke
        r.CX = item;
        Intr(0x16, r);
        if (FirstKeyTime == 0)
            FirstKeyTime = TimerNow();
        return;
    }
    // The program waits for a key the script does not have: end it, as
    // DOS would after Ctrl-C, so the run does not hang until its time-out.
    SaveScreen("LAST.BIN");
    RanOut = true;
    Registers r{};
    r.AX = 0x4CFE;
    Intr(0x21, r);
}

static uint32_t Linear(FarPtr at)
{
    return static_cast<uint32_t>(at.Seg) << 16 | at.Ofs;
}

static const uint8_t Watched[4] = {0x00, 0x1B, 0x23, 0x24};
static FarPtr VectorsBefore[4];

// DOS's EXEC parameter block, with an empty command tail and blank FCBs.
struct ExecBlock {
    uint16_t Environment;
    uint16_t TailOfs, TailSeg;
    uint16_t Fcb1Ofs, Fcb1Seg;
    uint16_t Fcb2Ofs, Fcb2Seg;
};
static uint8_t EmptyTail[2] = {0, 0x0D};
static uint8_t BlankFcb[37];
static ExecBlock Block;

// Runs Program; returns DOS's error code, 0 when it ran.
static uint16_t RunProgram()
{
    uint16_t seg = OwnSegment();
    for (int i = 1; i < 12; ++i)
        BlankFcb[i] = ' ';
    Block = ExecBlock{0, FarPointerOf(EmptyTail).Ofs, seg, FarPointerOf(BlankFcb).Ofs, seg,
                      FarPointerOf(BlankFcb).Ofs, seg};
    FillFreeMemory();
    FillDone = 1;
    TimerCountsByOne(true);
    ExecTime = TimerNow();
    FarPtr oldTimer = GetVector(0x08);
    if (Profile) {
        OldTimerVector[0] = oldTimer.Ofs;
        OldTimerVector[1] = oldTimer.Seg;
        SetVector(0x08, FarPtr{seg, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&TimerHook))});
        PortOut(0x43, 0x34);  // channel 0, mode 2, ProfileRate times as fast
        PortOut(0x40, 0);
        PortOut(0x40, 65536 / ProfileRate / 256);
        Sampling = 1;
    }
    uint32_t result = ExecChild(FarPointerOf(Program).Ofs, FarPointerOf(Block).Ofs);
    Sampling = 0;
    TimerCountsByOne(false);
    if (Profile) {
        SetVector(0x08, oldTimer);
        WriteFarFile("PROFILE.BIN", seg, FarPointerOf(Samples).Ofs, static_cast<uint16_t>(SampleCount * 4));
    }
    return (result >> 16) != 0 ? static_cast<uint16_t>(result) : 0;
}

// The launcher's memory is freed but intact. Its info block: 102h "KLDR",
// 106h the lowest offset of the stack, 108h the initial SP, 10Ah the offset
// of the heap's high-water word (0: no heap), 10Ch the heap arena's bytes,
// 10Eh the lowest stack byte used before the game (0: no game that was
// given the memory); the stack was painted with A5h at start, and below the
// frames again after the game.
static void ReportChildMemory()
{
    ResultHex("psp", ChildPsp, 4);
    if (ChildPsp == 0)
        return;
    ResultFarBytes("magic", ChildPsp, 0x102, 4);
    uint16_t low = PeekWord(ChildPsp, 0x106);
    uint16_t top = PeekWord(ChildPsp, 0x108);
    uint16_t heapAt = PeekWord(ChildPsp, 0x10A);
    ResultHex("stack_low", low, 4);
    ResultHex("stack_top", top, 4);
    uint16_t deepest = low;
    while (deepest < top && PeekByte(ChildPsp, deepest) == 0xA5)
        ++deepest;
    uint16_t beforeGame = PeekWord(ChildPsp, 0x10E);
    ResultHex("stack_low_before_game", beforeGame, 4);
    ResultHex("stack_live_at_exec", PeekWord(ChildPsp, 0x110), 4);
    // The launcher's block as DOS freed it (word 3 of its memory control
    // block: paragraphs). Short of the stack, the launcher could not have
    // its memory back after the game, and the stack is some other program's:
    // what it used before the game is all there is to read.
    uint16_t blockParagraphs = PeekWord(static_cast<uint16_t>(ChildPsp - 1), 3);
    bool stackIsItsOwn = static_cast<uint32_t>(blockParagraphs) * 16 >= top;
    if (beforeGame != 0 && (!stackIsItsOwn || beforeGame < deepest))
        deepest = beforeGame;
    ResultHex("stack_used", static_cast<uint16_t>(top - deepest), 4);
    ResultHex("heap_high_water", heapAt != 0 ? PeekWord(ChildPsp, heapAt) : 0, 4);
    ResultHex("heap_arena", PeekWord(ChildPsp, 0x10C), 4);
}

void ProgramMain()
{
    ResultStart();
    int length = ReadSmallFile("SCRIPT.TXT", Script, sizeof Script);
    if (length < 0 || !ParseScript(static_cast<uint16_t>(length))) {
        ResultText("error", "script");
        ResultWrite("RESULT.TXT");
        return;
    }
    if (StartMode >= 0) {
        Registers r{};
        r.AX = static_cast<uint16_t>(StartMode);
        Intr(0x10, r);
    }
    if (StartRowIn50Rows >= 0) {
        Registers r{};
        r.AX = 0x1112;  // the ROM's 8x8 font: 50 rows on a VGA, 43 on an EGA
        Intr(0x10, r);
        r = Registers{};
        r.AH = 0x02;
        r.DH = static_cast<uint8_t>(StartRowIn50Rows);
        Intr(0x10, r);
    }
    SaveScreen("SCRN00.BIN");
    for (int i = 0; i < 4; ++i)
        VectorsBefore[i] = GetVector(Watched[i]);

    FarPtr old = GetVector(0x16);
    OldKeyboardVector[0] = old.Ofs;
    OldKeyboardVector[1] = old.Seg;
    SetVector(0x16, FarPtr{OwnSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&KeyboardHook))});
    FarPtr oldDos = GetVector(0x21);
    OldDosVector[0] = oldDos.Ofs;
    OldDosVector[1] = oldDos.Seg;
    SetVector(0x21, FarPtr{OwnSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&DosHook))});
    // F000:FFFE, the BIOS's model byte: FDh on a PCjr.
    bool pcjr = PeekByte(0xF000, 0xFFFE) == 0xFD;
    FarPtr oldWait = GetVector(0x15);
    if (pcjr) {
        OldWaitVector[0] = oldWait.Ofs;
        OldWaitVector[1] = oldWait.Seg;
        SetVector(0x15, FarPtr{OwnSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&NoWaitHook))});
    }
    uint16_t error = RunProgram();
    SetVector(0x21, oldDos);
    if (pcjr)
        SetVector(0x15, oldWait);
    SetVector(0x16, old);
    HookBusy = 0;  // a program ended from inside the handler leaves it set

    Registers r{};
    r.AH = 0x4D;  // the child's termination type (AH) and exit code (AL)
    Intr(0x21, r);
    ResultHex("exec_error", error, 4);
    ResultHex("exit", r.AX, 4);
    // From the load-and-execute to the first wait for a key, in timer counts.
    ResultHex("first_key_wait", FirstPollTime != 0 ? FirstPollTime - ExecTime : 0, 8);
    // From the first key to the next wait: what the program took for it.
    ResultHex("first_key_taken", FirstKeyDone != 0 ? FirstKeyDone - FirstKeyTime : 0, 8);
    ResultHex("out_of_keys", RanOut ? 1 : 0, 1);
    ResultHex("keys_left", static_cast<uint16_t>(ItemCount - NextItem), 4);
    ResultHex("marks", MarkCount, 2);
    static const char* const before[4] = {"vector_00_before", "vector_1B_before", "vector_23_before",
                                           "vector_24_before"};
    static const char* const after[4] = {"vector_00_after", "vector_1B_after", "vector_23_after",
                                          "vector_24_after"};
    for (int i = 0; i < 4; ++i) {
        ResultHex(before[i], Linear(VectorsBefore[i]), 8);
        ResultHex(after[i], Linear(GetVector(Watched[i])), 8);
        SetVector(Watched[i], VectorsBefore[i]);  // nothing may point into freed memory
    }
    ReportChildMemory();
    SaveScreen("FINAL.BIN");
    ResultWrite("RESULT.TXT");
}
