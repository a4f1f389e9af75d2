/* A tiny-model .COM: code, constants, data, uninitialised data, the heap
   arena and the stack in one 64 KB segment that starts with the program
   segment prefix, so the image is loaded at offset 100h. Only the code,
   constants and data are in the file; the rest is cleared or painted by the
   start-up code. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The stack's size comes from the build (KALDRO_DOS_STACK_BYTES, 1,024 bytes
   unless a trial asks for more). */
PROVIDE(StackBytes = 1024);

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.dosentry))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Static constructors would need start-up code that runs them: there are none. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "a static constructor would never run")
    ImageEnd = .;

    .bss (NOLOAD) : ALIGN(8) {
        BssStart = .;
        HeapArenaStart = .;
        *(.bss.HeapArena)
        HeapArenaEnd = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(2);
        BssEnd = .;
    }
    .stack (NOLOAD) : {
        StackBottom = .;
        . += StackBytes;
        StackTop = .;
    }
    ProgramEnd = .;
    ASSERT(ProgramEnd <= 0x10000, "the program does not fit its 64 KB segment")

    BssBytes = BssEnd - BssStart;
    HeapArenaBytes = HeapArenaEnd - HeapArenaStart;
    ProgramParagraphs = (ProgramEnd + 15) / 16;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame.*) *(.gnu.*) }
}
