// Start-up of a DOS program of this project: a tiny-model .COM entered at
// 100h with CS = DS = ES = SS = the program segment prefix. It checks that the
// machine has a 386 and DOS 3.0 or later, moves the stack into the image,
// clears the uninitialised data, paints the stack so its deepest use can be
// read back, gives DOS back every paragraph past the program and calls
// ProgramMain; returning from it ends with exit code 0.
//
// The bytes after the 2-byte jump are an info block that a test program can
// read from the memory of a program it ran (offsets in the program segment):
//   102h "KLDR" (4 bytes)   106h lowest offset of the stack
//   108h initial SP         10Ah offset of the heap's high-water word (0: no heap)
//   10Ch heap arena bytes   10Eh the lowest stack byte used before a
//   load-and-execute that gave memory to the game (0: none), 110h the bytes
//   of stack in use at it, and the stack painted with A5h at start and again
//   below the frames after the game.
#include <stdint.h>
#include "platform/dos/startup.h"

// The info block names the heap's high-water word from assembly, which the
// link-time optimiser does not see: this reference, which it does see, keeps
// the word in a program that has a heap. Weak, so one without a heap links.
extern uint16_t HeapHighWaterMark __attribute__((weak));
__attribute__((used)) static uint16_t* const HeapMarkKept = &HeapHighWaterMark;

asm(R"(
    .section .dosentry, "ax", @progbits
    .code16
    .globl _start
_start:
    jmp     1f                      # two bytes: the info block is at 102h
    .ascii  "KLDR"
    .word   StackBottom, StackTop
    .weak   HeapHighWaterMark
    .word   HeapHighWaterMark, HeapArenaBytes
    .globl  StackUsedBefore
StackUsedBefore:
    .word   0
    .globl  ExecLiveBytes
ExecLiveBytes:
    .word   0
1:  jmp     StartUp

    # The start-up code runs once, from memory that a load-and-execute uses
    # later (com.ld): it is not part of what stays resident.
    .section .startup, "ax", @progbits
StartUp:
    # Everything after the check uses the 386's 32-bit registers, which an
    # 8086, 8088 or 286 does not have: the check itself is 8086 code, and
    # the assembler refuses anything else up to ProcessorChecked. An 8086
    # keeps bits 12-15 of FLAGS set, a 286 in real mode keeps them clear.
    .arch   i8086
    pushf
    pushf
    popw    %ax
    andw    $0x0FFF, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      2f
    movw    $0x7000, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    testw   $0x7000, %ax
2:  popf                            # the flags as found; ZF is not kept
    # The result waits on the stack: the version call returns the OEM's
    # number in BH and DOS 5 a serial number in BL:CX.
    pushw   %ax                     # 0 or F000h in bits 12-15: not a 386
    movb    $0x30, %ah              # DOS version: AL the major number, 0 before 2.0
    int     $0x21
    popw    %bx
    cmpw    $0xF000, %bx
    je      .Lunfit
    testw   $0x7000, %bx
    jz      .Lunfit
    cmpb    $3, %al
    jae     ProcessorChecked
.Lunfit:
    movw    $.Lneeds, %dx
    movb    %al, %bl
    movb    $0x09, %ah
    int     $0x21
    cmpb    $2, %bl
    jb      3f
    movw    $0x4C01, %ax
    int     $0x21
3:  int     $0x20                   # DOS 1 ends a program only so
    .arch   i386
    .globl  ProcessorChecked
ProcessorChecked:
    # DOS gave the program the largest free block; word 2 of the PSP is the
    # segment just past it. Too small a block would put the stack outside it.
    movw    2, %ax
    movw    %cs, %bx
    subw    %bx, %ax
    cmpw    $ProgramParagraphs, %ax
    jb      .Ltoo_small
    # The stack inside the image, and ESP's upper half clear: the compiler's
    # code addresses the stack through ESP.
    movl    $StackTop, %esp
    # Four bytes a store: at 3,000 cycles byte stores took 5 ms of the start.
    # The uninitialised data's last store may reach into the stack, which is
    # painted after it.
    cld
    xorl    %eax, %eax
    movw    $BssStart, %di
    movw    $BssDwords, %cx
    rep stosl
    movw    $StackBottom, %di
    movw    $StackDwords, %cx
    movl    $0xA5A5A5A5, %eax
    rep stosl
    # Keep only the program's own paragraphs: the rest is for the games.
    movb    $0x4A, %ah
    movw    $ProgramParagraphs, %bx
    int     $0x21
    jmp     StartUpLast

    # The last part clears the resident data, which lies over the code above,
    # and so runs from the room after it (com.ld).
    .section .startup.last, "ax", @progbits
    .globl  StartUpLast
StartUpLast:
    xorl    %eax, %eax
    movw    $ResidentBssStart, %di
    movw    $ResidentBssWords, %cx
    rep stosw
    calll   _Z11ProgramMainv
    movw    $0x4C00, %ax
    int     $0x21

    .section .startup, "ax", @progbits
.Ltoo_small:
    movw    $.Lno_memory, %dx
    movb    $0x09, %ah
    int     $0x21
    movw    $0x4C08, %ax
    int     $0x21
.Lno_memory:
    .ascii  "Not enough memory\r\n$"
.Lneeds:
    .ascii  "KALDRO needs a 386 or later and DOS 3.0 or later\r\n$"
    .code16gcc
)");
