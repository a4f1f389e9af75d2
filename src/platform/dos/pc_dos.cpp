// The seam for the DOS target: software interrupts, ports, the interrupt flag
// and far memory with the instructions themselves, and the run-time's own
// handlers for the vectors it takes over. A tiny-model program: CS = DS = SS.
#include "system/pc.h"
#include "system/resident.h"
#include "system/runtime.h"

// IntrCall(vector, r), the vector in EAX and r in EDX as the program's own
// calls pass them: loads the whole register set from *r, raises the
// interrupt and stores what it returns, flags included. The
// vector is patched into the INT instruction; the jump after the patch makes
// the processor fetch the changed byte. SS:ESP are kept in the code segment,
// since a DOS load-and-execute may return with them changed: the whole of
// ESP, as the compiled code addresses the stack through it and a 32-bit game
// or a resident program may hand back ESP with its upper half set.
//
// The load-and-execute of a program linked to give its memory to the game
// (GiveBackAtExec) goes another way. The memory block shrinks to the
// resident part first; the game overwrites the rest. What lies on the stack
// from SP up (the frames of the callers, which return after the game) is kept
// in ExecSave while the game runs and put back at the same addresses once the
// block has grown to the whole program again, with SS:ESP as they were. The
// stack below them is painted again, after the deepest use so far is noted in
// the start-up's info block. With more on the stack than ExecSave holds, the
// program keeps all of its memory, as the others do. When the block cannot
// grow back (the game left a resident program right above it), nothing the
// callers left is there to return to: the program ends at once with exit code
// 0, the vectors as the game left them; none of them points into this
// program, as they were swapped to the ones it found before the game started.
asm(R"(
    .section .text.resident.IntrCall, "ax", @progbits
    .code16
    .globl IntrCall
IntrCall:
    pushal
    pushw   %ds
    pushw   %es
    movw    %sp, %bp                # AL the vector; r is saved at 24 as EDX
    movw    %dx, %si
    movw    $GiveBackAtExec, %cx
    jcxz    .Lintr
    cmpb    $0x21, %al
    jne     .Lintr
    cmpw    $0x4B00, 0(%si)
    jne     .Lintr
    movw    $StackTop, %cx
    subw    %sp, %cx
    cmpw    $ExecSaveBytes, %cx
    jbe     .Lexec
.Lintr:
    movb    %al, .Lint_vector
    jmp     1f
1:  pushw   %si                     # r, for when the interrupt returns
    movl    %esp, %cs:.Lsaved_esp
    movw    0(%si), %ax
    movw    2(%si), %bx
    movw    4(%si), %cx
    movw    6(%si), %dx
    movw    12(%si), %di
    movw    16(%si), %es
    movw    8(%si), %bp
    pushw   14(%si)                 # DS
    movw    10(%si), %si
    popw    %ds
    .byte   0xCD                    # INT n
.Lint_vector:
    .byte   0
    movw    %ax, %cs:.Lsaved_ax
    movw    %cs, %ax
    movw    %ax, %ss                # SS and SP back together: no interrupt between
    movl    %cs:.Lsaved_esp, %esp
    movw    %cs:.Lsaved_ax, %ax
    pushfw
    pushw   %ds
    pushw   %si
    pushw   %bp
    movw    %sp, %bp
    pushw   %ss
    popw    %ds
    movw    8(%bp), %si             # r
    movw    %ax, 0(%si)
    movw    %bx, 2(%si)
    movw    %cx, 4(%si)
    movw    %dx, 6(%si)
    movw    %di, 12(%si)
    movw    %es, 16(%si)
    popw    8(%si)                  # BP
    popw    10(%si)                 # SI
    popw    14(%si)                 # DS
    popw    18(%si)                 # flags
    popw    %si
.Lreturn:
    popw    %es
    popw    %ds
    popal
    cld
    retl

.Lexec:                             # CX: the bytes on the stack; SI: r
    movw    6(%si), %dx             # DS:DX the name, ES:BX the parameter block
    movw    2(%si), %bx
    movw    %dx, .Lexec_dx
    movw    %bx, .Lexec_bx
    movl    %esp, .Lsaved_esp
    movw    %cx, ExecLiveBytes
    movw    $StackBottom, %di       # the deepest use so far: the first byte not
    movw    $StackBytes, %cx        # painted from the bottom
    movb    $0xA5, %al
    cld
    repe scasb
    decw    %di
    movw    %di, StackUsedBefore
    movw    %sp, %si
    movw    $ExecSave, %di
    movw    ExecLiveBytes, %cx
    rep movsb
    movw    $ExecScratchTop, %sp    # SS is the program's segment: SP alone moves
    movb    $0x4A, %ah              # resize the block at ES to the resident part
    movw    $ExecKeepParagraphs, %bx
    int     $0x21
    movw    .Lexec_dx, %dx
    movw    .Lexec_bx, %bx
    movw    $0x4B00, %ax
    int     $0x21
    setc    %cs:.Lexec_cf           # only CS:IP are certain after it
    movw    %ax, %cs:.Lsaved_ax
    movw    %cs, %ax
    movw    %ax, %ss                # SS and SP together: no interrupt between
    movl    $ExecScratchTop, %esp
    movw    %ax, %ds
    movw    %ax, %es
    cld
    movb    $0x4A, %ah              # the whole program's block again
    movw    $ProgramParagraphs, %bx
    int     $0x21
    jc      .Lno_way_back
    movw    $ExecSave, %si
    movw    .Lsaved_esp, %di
    movw    ExecLiveBytes, %cx
    rep movsb
    movw    $StackBottom, %di       # paint the stack below the frames again
    movw    .Lsaved_esp, %cx
    subw    %di, %cx
    movb    $0xA5, %al
    rep stosb
    movl    .Lsaved_esp, %esp       # the whole ESP, its upper half clear
    movw    %sp, %bp
    movw    24(%bp), %si            # r
    movw    .Lsaved_ax, %ax
    movw    %ax, 0(%si)
    pushfw
    popw    %ax
    andb    $0xFE, %al
    orb     .Lexec_cf, %al
    movw    %ax, 18(%si)
    jmp     .Lreturn
.Lno_way_back:
    movw    $0x4C00, %ax
    int     $0x21

.Lsaved_esp: .long 0
.Lsaved_ax: .word 0
.Lexec_dx:  .word 0
.Lexec_bx:  .word 0
.Lexec_cf:  .byte 0
    .code16gcc
)");

RESIDENT static uint16_t DataSegment()
{
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

// The assembly takes its arguments in the registers of the program's own
// calling convention (-mregparm=3): the vector in EAX, r in EDX.
extern "C" __attribute__((regparm(3))) void IntrCall(uint32_t vector, Registers* r);

RESIDENT void Intr(uint8_t vector, Registers& r)
{
    IntrCall(vector, &r);
}

RESIDENT uint8_t PortIn(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void PortOut(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

RESIDENT void DisableInterrupts()
{
    asm volatile("cli" : : : "memory");
}

RESIDENT void EnableInterrupts()
{
    asm volatile("sti" : : : "memory");
}

// Far memory goes through FS, which the compiler's own code never uses, so
// it can stay loaded.
static inline void LoadFs(uint16_t seg)
{
    asm volatile("movw %0, %%fs" : : "rm"(seg));
}

uint8_t PeekByte(uint16_t seg, uint16_t ofs)
{
    LoadFs(seg);
    uint8_t value;
    asm volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(uint32_t{ofs}) : "memory");
    return value;
}

RESIDENT uint16_t PeekWord(uint16_t seg, uint16_t ofs)
{
    LoadFs(seg);
    uint16_t value;
    asm volatile("movw %%fs:(%1), %0" : "=r"(value) : "r"(uint32_t{ofs}) : "memory");
    return value;
}

void PokeByte(uint16_t seg, uint16_t ofs, uint8_t value)
{
    LoadFs(seg);
    asm volatile("movb %0, %%fs:(%1)" : : "q"(value), "r"(uint32_t{ofs}) : "memory");
}

RESIDENT void PokeWord(uint16_t seg, uint16_t ofs, uint16_t value)
{
    LoadFs(seg);
    asm volatile("movw %0, %%fs:(%1)" : : "r"(value), "r"(uint32_t{ofs}) : "memory");
}

// One string move per block: from FS:ofs with a segment override on the
// source, and to ES:DI with ES loaded for the move and put back after it,
// since the compiler takes ES to equal DS.
void CopyFromFar(uint16_t seg, uint16_t ofs, void* dest, uint16_t bytes)
{
    LoadFs(seg);
    uint32_t si = ofs, n = bytes;
    asm volatile("rep movsb %%fs:(%%esi), %%es:(%%edi)" : "+S"(si), "+D"(dest), "+c"(n) : : "memory");
}

void CopyToFar(const void* src, uint16_t seg, uint16_t ofs, uint16_t bytes)
{
    uint32_t di = ofs, n = bytes;
    asm volatile("pushw %%es\n\t"
                 "movw %w3, %%es\n\t"
                 "rep movsb (%%esi), %%es:(%%edi)\n\t"
                 "popw %%es"
                 : "+S"(src), "+D"(di), "+c"(n)
                 : "r"(seg)
                 : "memory");
}

FarPtr FarPointerOfBytes(const void* object, uint16_t)
{
    return FarPtr{DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object))};
}

FarPtr CodeAddressOf(const void* code)
{
    // Tiny model: the code segment is the data segment.
    return FarPtr{DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(code))};
}

// The run-time's handlers. 00h, a divide error: run-time error 200 at the
// instruction that divided (a 386 pushes its address); the division may have
// come on another stack (a BIOS's, DOS's), so the handler takes the
// program's own, which it never returns to, and turns interrupts back on,
// which the processor turned off to enter it. 1Bh, Ctrl-Break: only a flag,
// which the console looks at. 23h, Ctrl-C during a DOS call: carry on, the
// console deals with breaks itself. 24h, a critical error: fail the DOS call,
// so that it reports an error to its caller instead of asking the user to
// abort, retry or ignore, where DOS allows that answer (bit 3 of AH). Where
// it does not, the only answer that reports no false success and cannot
// loop is abort, and DOS then ends the program without its own end: DOS puts
// back 22h-24h from the program segment prefix, the handler puts back 00h
// and 1Bh as the run-time found them (in the vector table itself, since a
// critical-error handler may not call DOS for it), so that neither points
// into memory DOS is about to give away.
// Resident: the vectors point at them again once a game has ended.
asm(R"(
    .section .text.resident.handlers, "ax", @progbits
    .code16
    .globl CtrlBreakSeen
DivideErrorHandler:
    popw    %ax                     # offset of the faulting instruction
    popw    %dx                     # its segment
    movw    %cs, %bx
    movw    %bx, %ss                # SS and SP together: no interrupt between
    movl    $StackTop, %esp
    movw    %bx, %ds
    movw    %bx, %es
    sti
    movzwl  %dx, %edx
    pushl   %edx
    movzwl  %ax, %eax
    pushl   %eax
    calll   DivideError
CtrlBreakHandler:
    movb    $1, %cs:CtrlBreakSeen
    iret
CtrlCHandler:
    iret
CriticalErrorHandler:
    movb    $3, %al                 # fail
    testb   $0x08, %ah
    jnz     1f
    pushw   %es
    pushl   %ebx
    xorw    %bx, %bx
    movw    %bx, %es
    cli
    movl    %cs:FoundVectors, %ebx      # 00h: segment, then offset
    rorl    $16, %ebx
    movl    %ebx, %es:0x00
    movl    %cs:FoundVectors+4, %ebx    # 1Bh
    rorl    $16, %ebx
    movl    %ebx, %es:0x6C
    popl    %ebx
    popw    %es
    movb    $2, %al                 # abort
1:  iret
    .code16gcc
)");

extern "C" __attribute__((regparm(0), noreturn)) void DivideError(uint32_t ofs, uint32_t seg)
{
    RunErrorAt(200, static_cast<uint16_t>(seg), static_cast<uint16_t>(ofs));
}

extern "C" volatile uint8_t CtrlBreakSeen;
RESIDENT_DATA volatile uint8_t CtrlBreakSeen;

RESIDENT bool TakeCtrlBreak()
{
    uint8_t seen = 0;
    asm volatile("xchgb %0, %1" : "+q"(seen), "+m"(CtrlBreakSeen));
    return seen != 0;
}

extern "C" const char DivideErrorHandler[], CtrlBreakHandler[], CtrlCHandler[], CriticalErrorHandler[];

FarPtr RuntimeHandler(uint8_t vector)
{
    const char* handler = vector == 0x00   ? DivideErrorHandler
                          : vector == 0x1B ? CtrlBreakHandler
                          : vector == 0x23 ? CtrlCHandler
                                           : CriticalErrorHandler;
    return CodeAddressOf(handler);
}

// DOS runs DOS programs only, and reads the menu file beside the games.
bool RunsNativePrograms()
{
    return false;
}

void ExecNativeNext()
{
}

const char* MenuFileName()
{
    return "KALDRO.INI";
}
