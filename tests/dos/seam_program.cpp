// SEAMTEST.COM: the DOS side of the seam and the run-time's ends, tried in
// real DOS. It is copied under three names, and the name it runs as says
// what it does:
//   SEAM.COM    the register set through Intr, a DOS call that fails, far
//               memory, the handlers the run-time installs, the critical-error
//               handler called with each kind of allowed answers; SEAM.TXT holds
//               what came back, and it ends with exit code 0 through Halt
//   DIVIDE.COM  divides by zero on a stack segment not the program's: run-time
//               error 200 at that address; SEAM.TXT, written as the error
//               line goes out, says whether interrupts were on and the
//               program's own stack back
//   HEAP.COM    allocates until the heap is full: run-time error 203
#include "dos_files.h"
#include "system/dos_services.h"
#include "system/heap.h"
#include "system/pc.h"
#include "system/runtime.h"

// INT 60h for the register test: every general register and BP, SI, DI one
// up, DS and ES exchanged, and the carry set in the flags the caller gets
// back (the word under CS and IP on the interrupt's frame).
asm(R"(
    .section .text.EchoHandler, "ax", @progbits
    .code16
    .globl EchoHandler
EchoHandler:
    incw    %ax
    incw    %bx
    incw    %cx
    incw    %dx
    incw    %si
    incw    %di
    incw    %bp
    pushw   %ds
    pushw   %es
    popw    %ds
    popw    %es
    pushw   %bp
    movw    %sp, %bp
    orw     $1, 6(%bp)
    popw    %bp
    iret
    .code16gcc
)");
extern "C" const char EchoHandler[];
extern "C" const char DivideAt[];

static uint16_t EnvironmentEnd(uint16_t env)
{
    uint16_t at = 0;
    while (at < 0x7FFF && !(PeekByte(env, at) == 0 && PeekByte(env, at + 1) == 0))
        ++at;
    return static_cast<uint16_t>(at + 4);  // the two zeros and the string count
}

// The first letter of the name the program ran as: S, D or H.
static char Mode()
{
    uint16_t env = PeekWord(OwnSegment(), 0x2C);
    uint16_t at = EnvironmentEnd(env);
    char letter = 0;
    for (char c; (c = static_cast<char>(PeekByte(env, at))) != 0; ++at)
        if (c == '\\' || c == ':')
            letter = 0;
        else if (letter == 0)
            letter = c;
    return letter;
}

static uint32_t VectorOf(uint8_t number)
{
    return static_cast<uint32_t>(PeekWord(0, static_cast<uint16_t>(number * 4 + 2))) << 16 |
           PeekWord(0, static_cast<uint16_t>(number * 4));
}

static uint32_t Joined(FarPtr at)
{
    return static_cast<uint32_t>(at.Seg) << 16 | at.Ofs;
}

static void TryRegisters()
{
    SetVector(0x60, CodeAddressOf(EchoHandler));
    Registers r{};
    r.AX = 0x1110;
    r.BX = 0x2220;
    r.CX = 0x3330;
    r.DX = 0x4440;
    r.BP = 0x5550;
    r.SI = 0x6660;
    r.DI = 0x7770;
    r.DS = 0x1234;
    r.ES = 0x5678;
    Intr(0x60, r);
    ResultHex("echo_ax", r.AX, 4);
    ResultHex("echo_bx", r.BX, 4);
    ResultHex("echo_cx", r.CX, 4);
    ResultHex("echo_dx", r.DX, 4);
    ResultHex("echo_bp", r.BP, 4);
    ResultHex("echo_si", r.SI, 4);
    ResultHex("echo_di", r.DI, 4);
    ResultHex("echo_ds", r.DS, 4);
    ResultHex("echo_es", r.ES, 4);
    ResultHex("echo_carry", r.Flags & CarryFlag, 1);

    // DOS's open of a file that is not there: carry set, AX = 2.
    static const char missing[] = "NOFILE.XYZ";
    FarPtr name = FarPointerOf(missing);
    Registers open{};
    open.AX = 0x3D00;
    open.DS = name.Seg;
    open.DX = name.Ofs;
    Intr(0x21, open);
    ResultHex("open_carry", open.Flags & CarryFlag, 1);
    ResultHex("open_ax", open.AX, 4);

    // ES:BX out: DOS's disk transfer address, 80h in the PSP at start.
    Registers dta{};
    dta.AH = 0x2F;
    Intr(0x21, dta);
    ResultHex("dta", Joined(FarPtr{dta.ES, dta.BX}), 8);
}

static void TryFarMemory()
{
    ResultHex("psp_segment", OwnSegment(), 4);
    ResultHex("psp_int20", PeekWord(OwnSegment(), 0), 4);
    static uint8_t source[16], copy[16];
    for (uint8_t i = 0; i < sizeof source; ++i)
        source[i] = static_cast<uint8_t>(0xA0 + i);
    FarPtr at = FarPointerOf(copy);
    ResultHex("far_pointer", Joined(at), 8);
    CopyToFar(source, at.Seg, at.Ofs, sizeof source);
    ResultBytes("copied_to", copy, sizeof copy);
    uint8_t back[16] = {};
    CopyFromFar(at.Seg, at.Ofs, back, sizeof back);
    ResultBytes("copied_from", back, sizeof back);
    PokeWord(at.Seg, at.Ofs, 0xBEEF);
    PokeByte(at.Seg, static_cast<uint16_t>(at.Ofs + 2), 0x5A);
    ResultHex("poked", PeekWord(at.Seg, at.Ofs), 4);
    ResultHex("poked_byte", PeekByte(at.Seg, static_cast<uint16_t>(at.Ofs + 2)), 2);
}

static void TryHandlers()
{
    static const uint8_t vectors[4] = {0x00, 0x1B, 0x23, 0x24};
    static const char* const names[4] = {"vector_00", "vector_1B", "vector_23", "vector_24"};
    static const char* const handlers[4] = {"handler_00", "handler_1B", "handler_23", "handler_24"};
    for (int i = 0; i < 4; ++i) {
        ResultHex(names[i], VectorOf(vectors[i]), 8);
        ResultHex(handlers[i], Joined(RuntimeHandler(vectors[i])), 8);
    }
    ResultHex("break_before", TakeCtrlBreak() ? 1 : 0, 1);
    Registers r{};
    Intr(0x1B, r);
    ResultHex("break_seen", TakeCtrlBreak() ? 1 : 0, 1);
    ResultHex("break_cleared", TakeCtrlBreak() ? 1 : 0, 1);
    Registers c{};
    c.AX = 0x1234;
    Intr(0x23, c);  // returns: a Ctrl-C does not end the program
    ResultHex("ctrl_c_ax", c.AX, 4);
}

// What 00h and 1Bh pointed at before the run-time took them.
static uint32_t Found00, Found1B;

// The critical-error handler called as DOS calls it, with each kind of
// allowed answers in AH (bit 3 fail, bit 4 retry, bit 5 ignore; abort is
// always allowed): the answer in AL, whether 00h and 1Bh were given back,
// and BX and ES as they were. Each call starts with the run-time's own 00h
// and 1Bh in place.
static void TryCriticalErrors()
{
    static const struct {
        uint8_t Ah;
        const char* Answer;
        const char* GivenBack;
        const char* Kept;
    } calls[] = {
        {0x00, "critical_al_00", "critical_back_00", "critical_kept_00"},
        {0x08, "critical_al_08", "critical_back_08", "critical_kept_08"},
        {0x10, "critical_al_10", "critical_back_10", "critical_kept_10"},
        {0x20, "critical_al_20", "critical_back_20", "critical_kept_20"},
        {0x30, "critical_al_30", "critical_back_30", "critical_kept_30"},
        {0x39, "critical_al_39", "critical_back_39", "critical_kept_39"},
    };
    for (const auto& call : calls) {
        SetVector(0x00, RuntimeHandler(0x00));
        SetVector(0x1B, RuntimeHandler(0x1B));
        Registers e{};
        e.AH = call.Ah;
        e.AL = 0x80;  // a drive in AL, as DOS passes it
        e.BX = 0x1357;
        e.ES = 0x2468;
        Intr(0x24, e);
        ResultHex(call.Answer, e.AL, 2);
        ResultHex(call.GivenBack, VectorOf(0x00) == Found00 && VectorOf(0x1B) == Found1B ? 1 : 0, 1);
        ResultHex(call.Kept, e.BX == 0x1357 && e.ES == 0x2468 ? 1 : 0, 1);
    }
    SetVector(0x00, RuntimeHandler(0x00));
    SetVector(0x1B, RuntimeHandler(0x1B));
}

// The run-time error line of the divide error, seen on its way out: whether
// interrupts are on and the stack is the program's own again, as the rest of
// the program's end needs, then the line itself.
static void NoteErrorLine(TextRef text)
{
    uint16_t flags, ss, ds;
    asm volatile("pushfw\n\tpopw %0\n\tmovw %%ss, %1\n\tmovw %%ds, %2" : "=r"(flags), "=r"(ss), "=r"(ds));
    ResultHex("divide_at", Joined(CodeAddressOf(DivideAt)), 8);
    ResultHex("error_interrupts_on", flags >> 9 & 1, 1);
    ResultHex("error_own_stack", ss == ds ? 1 : 0, 1);
    ResultWrite("SEAM.TXT");
    WriteDosHandle(text);
}

// Divides by zero on a stack segment other than the program's (the same
// memory, 100h bytes further in, as a BIOS or DOS stack would be).
[[noreturn]] __attribute__((noinline)) static void DivideByZero()
{
    asm volatile(
        "cli\n\t"
        "movw %%ss, %%ax\n\t"
        "addw $0x10, %%ax\n\t"
        "movw %%ax, %%ss\n\t"
        "subl $0x100, %%esp\n\t"
        "sti\n\t"
        "xorw %%cx, %%cx\n\t"
        "xorw %%dx, %%dx\n\t"
        "movw $1, %%ax\n\t"
        ".globl DivideAt\n"
        "DivideAt:\n\t"
        "divw %%cx"
        :
        :
        : "ax", "cx", "dx");
    Halt(1);  // not reached: the divide error ends the program
}

void ProgramMain()
{
    char mode = Mode();
    Found00 = VectorOf(0x00);
    Found1B = VectorOf(0x1B);
    RuntimeInit();
    ResultStart();
    ResultHex("mode", static_cast<uint8_t>(mode), 2);
    if (mode == 'S') {
        TryRegisters();
        TryFarMemory();
        TryHandlers();
        TryCriticalErrors();
        ResultWrite("SEAM.TXT");
        Halt(0);
    }
    if (mode == 'D') {
        ResultHex("divide_at", Joined(CodeAddressOf(DivideAt)), 8);
        ResultWrite("SEAM.TXT");
        ErrorOutput = NoteErrorLine;
        ResultStart();
        DivideByZero();
    }
    if (mode == 'H') {
        ResultWrite("SEAM.TXT");
        for (;;)
            HeapAlloc(1000);
    }
    ResultWrite("SEAM.TXT");
    Halt(9);
}
