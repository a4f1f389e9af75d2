#include "driver_asm.h"

// The keyboard handler. It saves the caller's 32-bit registers and FS and GS,
// which the caller's code may keep loaded, and none of it touches the caller's
// stack beyond the interrupt's own frame, so the caller's stack depth is not
// changed by the test.
asm(R"(
    # The handlers' way in and out: HookBusy set, the caller's SS:ESP kept,
    # the handler's own stack, every register (AX too), FS, GS and the flags
    # saved on it; and all of it back, the caller's stack as it was.
    .macro EnterHook
    movb $1, %cs:HookBusy
    movw %ss, %cs:CallerSS
    movl %esp, %cs:CallerESP
    movw %ax, %cs:CallerAX
    movw %cs, %ax
    movw %ax, %ss
    movl $HookStackTop, %esp
    movw %cs:CallerAX, %ax
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    pushfw
    .endm
    .macro LeaveHook
    popfw
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movw %cs:CallerSS, %ss
    movl %cs:CallerESP, %esp
    movb $0, %cs:HookBusy
    .endm

    .pushsection .text.keyboard_hook,"ax",@progbits
    .code16
    .globl KeyboardHook
KeyboardHook:
    cmpb $0, %cs:HookBusy
    jne 9f
    cmpb $0x00, %ah
    je 1f
    cmpb $0x01, %ah
    je 1f
    cmpb $0x10, %ah
    je 1f
    cmpb $0x11, %ah
    jne 9f
1:  EnterHook
    movw %cs:CallerSS, %ax      # the caller's CS, above its IP in the interrupt's frame
    movw %ax, %es
    movw %cs:CallerESP, %bx
    movw %es:2(%bx), %ax
    movw %ax, %cs:CallerCS
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    calll ServeKeyboardPoll
    LeaveHook
9:  ljmp *%cs:OldKeyboardVector

    # The PCjr's BIOS has no wait service: INT 15h AH=86h returns carry set
    # and AH=86h ("not supported") at once. DOSBox-X's PCjr waits for the
    # AT's real-time clock instead, which it does not have, and never returns.
    # Only BX is borrowed, kept in the code segment, so nothing is pushed.
    .globl NoWaitHook
NoWaitHook:
    cmpb $0x86, %ah
    jne 9f
    movw %bx, %cs:SavedBX
    movw %sp, %bx
    orb $1, %ss:4(%bx)          # the carry flag in the interrupt's frame
    movw %cs:SavedBX, %bx
    iretw
9:  ljmp *%cs:OldWaitVector

    .globl ExecChild
ExecChild:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %sp, %bp
    movw 44(%bp), %dx           # past the 40 bytes saved and the return address
    movw 48(%bp), %bx
    movl %esp, %cs:ExecESP
    movw %cs, %ax
    movw %ax, %es
    cmpb $0, %cs:ExecWithEspSet
    je 1f
    orl $0x56780000, %esp
1:  movw $0x4B00, %ax
    int $0x21
    movw %ax, %cs:ExecAX
    setc %cs:ExecCF
    movw %cs, %ax
    movw %ax, %ss               # SS and SP together: no interrupt between
    movl %cs:ExecESP, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    cld
    movzbl %cs:ExecCF, %eax
    shll $16, %eax
    movw %cs:ExecAX, %ax
    retl

# The DOS handler: at every load-and-execute, before DOS sees it, the largest
# free block is filled with CCh (INT 3) and given back, so that a program
# that uses memory it gave away before the call meets the pattern, whether
# DOS then loads the program or refuses it. Runs on the handler's stack.
# The driver fills before its own call, ahead of the time it notes, and has
# the handler pass that one call on (FillDone).
    .globl DosHook
DosHook:
    cmpw $0x4B00, %ax
    jne 9f
    cmpb $0, %cs:HookBusy
    jne 9f
    cmpb $0, %cs:FillDone
    je 1f
    movb $0, %cs:FillDone
    jmp 9f
1:  EnterHook
    call FillLargestBlock
    LeaveHook
9:  ljmp *%cs:OldDosVector

    # The profile's timer handler. It borrows AX and BX, kept in the code
    # segment, and touches nothing of the interrupted stack but the
    # interrupt's own frame; BP addresses it through SS.
    .globl TimerHook
TimerHook:
    cmpb $0, %cs:Sampling
    je 8f
    movw %ax, %cs:TimerAX
    movw %bx, %cs:TimerBX
    movw %cs:SampleCount, %bx
    cmpw $2048, %bx
    jae 2f
    incw %cs:SampleCount
    shlw $2, %bx
    movw %bp, %cs:TimerBP
    movw %sp, %bp
    movw (%bp), %ax             # IP
    movw %ax, %cs:Samples(%bx)
    movw 2(%bp), %ax            # CS
    movw %ax, %cs:Samples+2(%bx)
    movw %cs:TimerBP, %bp
2:  decb %cs:TimerDivider       # every 256th to the BIOS
    jz 3f
    movb $0x20, %al             # end of interrupt to the controller
    outb %al, $0x20
    movw %cs:TimerBX, %bx
    movw %cs:TimerAX, %ax
    iretw
3:  movw %cs:TimerBX, %bx
    movw %cs:TimerAX, %ax
8:  ljmp *%cs:OldTimerVector

    .globl FillFreeMemory
FillFreeMemory:
    pushal
    pushw %es
    call FillLargestBlock
    popw %es
    popal
    retl

# Fills the largest free block with CCh; AX, BX, CX, DX, SI, DI and ES change.
FillLargestBlock:
    movb $0x48, %ah
    movw $0xFFFF, %bx
    int $0x21                   # BX: the largest block there is
    movb $0x48, %ah
    int $0x21
    jc 3f
    movw %ax, %es
    movw %ax, %dx               # the block, for giving it back
    movb $0xCC, %al
    cld
1:  movw $0x800, %si            # 32 KB at a time
    cmpw %si, %bx
    jae 2f
    movw %bx, %si
2:  movw %si, %cx
    shlw $4, %cx
    xorw %di, %di
    rep stosb
    movw %es, %cx
    addw %si, %cx
    movw %cx, %es
    subw %si, %bx
    jnz 1b
    movw %dx, %es
    movb $0x49, %ah
    int $0x21
3:  ret

    .popsection
    .pushsection .data.keyboard_hook,"aw",@progbits
    .globl HookBusy, OldKeyboardVector, CallerCS, OldWaitVector, OldDosVector, ExecWithEspSet, FillDone
    .globl OldTimerVector, Sampling, SampleCount
    .balign 4
OldKeyboardVector: .long 0
OldWaitVector: .long 0
OldDosVector: .long 0
SavedBX: .word 0
CallerESP: .long 0
CallerSS: .word 0
CallerAX: .word 0
CallerCS: .word 0
ExecESP: .long 0
ExecAX: .word 0
HookBusy: .byte 0
ExecCF: .byte 0
ExecWithEspSet: .byte 0
FillDone: .byte 0
OldTimerVector: .long 0
SampleCount: .word 0
TimerAX: .word 0
TimerBX: .word 0
TimerBP: .word 0
Sampling: .byte 0
TimerDivider: .byte 0

    .popsection
    .pushsection .bss.keyboard_hook,"aw",@nobits
    .balign 4
    .skip 1536
HookStackTop:
    .globl Samples
Samples:
    .skip 8192
    .popsection
    .code16gcc
)");
