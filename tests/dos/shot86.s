# SHOT86.COM NAME: writes the interrupt vector table (1,024 bytes), the BIOS
# data area (256 bytes from 0040:0000) and the text screen (4,000 bytes, from
# B000h in mode 7, else B800h) to the file NAME. 8086 code only, with no
# start-up of its own, so that it runs where the DOS programs of this
# project refuse to: a test takes a picture of the machine before and after
# KALDRO.COM on an 8086, 80186 or 286 and compares them.
    .code16
    .arch   i8086
    .text
    .globl  _start
_start:
    cld
    movw    $0x81, %si              # the command tail: skip blanks, end at CR
1:  lodsb
    cmpb    $' ', %al
    je      1b
    leaw    -1(%si), %dx            # DS:DX the name
2:  cmpb    $0x0D, %al
    je      3f
    lodsb
    jmp     2b
3:  movb    $0, -1(%si)
    movb    $0x3C, %ah              # create, normal attributes
    xorw    %cx, %cx
    int     $0x21
    jc      9f
    movw    %ax, %bx
    xorw    %dx, %dx
    movw    $1024, %cx
    xorw    %ax, %ax                # 0000:0000, the vectors
    call    write
    movw    $256, %cx
    movw    $0x40, %ax              # the BIOS data area
    call    write
    movw    $0x40, %ax
    movw    %ax, %ds
    movw    $0xB800, %ax
    cmpb    $7, 0x49                # the video mode
    jne     4f
    movw    $0xB000, %ax
4:  movw    $4000, %cx
    call    write
    movb    $0x3E, %ah              # close
    int     $0x21
    movw    $0x4C00, %ax
    int     $0x21
9:  movw    $0x4C01, %ax
    int     $0x21

# Writes CX bytes from AX:0000 to the handle in BX; DX stays 0.
write:
    pushw   %ds
    movw    %ax, %ds
    movb    $0x40, %ah
    int     $0x21
    popw    %ds
    ret
