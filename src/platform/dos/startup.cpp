// Start-up of a DOS program of this project: a tiny-model .COM entered at
// 100h with CS = DS = ES = SS = the program segment prefix. It moves the stack
// into the image, clears the uninitialised data, paints the stack so its
// deepest use can be read back, gives DOS back every paragraph past the
// program and calls ProgramMain; returning from it ends with exit code 0.
//
// The bytes after the 2-byte jump are an info block that a test program can
// read from the memory of a program it ran (offsets in the program segment):
//   102h "KLDR" (4 bytes)   106h lowest offset of the stack
//   108h initial SP         10Ah offset of the heap's high-water word (0: no heap)
//   10Ch heap arena bytes   and the stack painted with A5h at start.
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
    jmp     1f
    .ascii  "KLDR"
    .word   StackBottom, StackTop
    .weak   HeapHighWaterMark
    .word   HeapHighWaterMark, HeapArenaBytes
1:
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
    cld
    movw    $BssStart, %di
    movw    $BssBytes, %cx
    xorb    %al, %al
    rep stosb
    movw    $StackBottom, %di
    movw    $StackBytes, %cx
    movb    $0xA5, %al
    rep stosb
    # Keep only the program's own paragraphs: the rest is for the games.
    movb    $0x4A, %ah
    movw    $ProgramParagraphs, %bx
    int     $0x21
    calll   _Z11ProgramMainv
    movw    $0x4C00, %ax
    int     $0x21
.Ltoo_small:
    movw    $.Lno_memory, %dx
    movb    $0x09, %ah
    int     $0x21
    movw    $0x4C08, %ax
    int     $0x21
.Lno_memory:
    .ascii  "Not enough memory\r\n$"
    .code16gcc
)");
