/* A tiny-model .COM: code, constants, data, uninitialised data, the heap
   arena and the stack in one 64 KB segment that starts with the program
   segment prefix, so the image is loaded at offset 100h. Only the code,
   constants and data are in the file; the rest is cleared or painted by the
   start-up code.

   The resident part comes first: the entry and the info block, what the
   program runs after a game (system/resident.h marks it) and its data, and
   the room for the live part of the stack while the game runs (ExecSave)
   with a small stack of its own for the load-and-execute call. The start-up
   code, which runs once, is loaded into that room, and the rest of the
   program after it, as none of it runs after the game. The room ends at
   ResidentEnd, a paragraph boundary; a program linked with GiveBackAtExec=1 shrinks its
   memory block to it before a load-and-execute, so everything above it is
   the game's (platform/dos/pc_dos.cpp). */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The stack's size comes from the build (KALDRO_DOS_STACK_BYTES, 1,024 bytes
   unless a trial asks for more). */
PROVIDE(StackBytes = 1024);
PROVIDE(GiveBackAtExec = 0);
/* Room for the stack from SP up at a load-and-execute, and the stack the
   call itself runs on (DOS and the interrupts that come during it). */
PROVIDE(ExecSaveBytes = 256);
PROVIDE(ExecScratchBytes = 128);

SECTIONS
{
    . = 0x100;
    .resident : {
        KEEP(*(.dosentry))
        *(.text.resident .text.resident.*)
        *(.rodata.resident .rodata.resident.*)
        *(.data.resident .data.resident.*)
    }
    /* The resident data: what the start-up clears, then what the
       load-and-execute sets before each use. */
    .resident_bss (NOLOAD) : ALIGN(2) {
        ResidentBssStart = .;
        *(.bss.resident .bss.resident.*)
        . = ALIGN(2);
        ResidentBssEnd = .;
        *(.bss.exec .bss.exec.*)
        . = ALIGN(2);
        ExecSave = .;
    }
    /* The start-up code and the code that runs once at start-up are loaded
       where that data lies: the start-up's first part under the data it
       clears, its last part, which clears it, and the rest under the data
       of the load-and-execute. */
    .startup ResidentBssStart : {
        KEEP(*(.startup))
        KEEP(*(.startup.last))
        *(.text.once .text.once.*)
    }
    ASSERT(StartUpLast >= ResidentBssEnd, "the start-up code would clear itself")
    . = MAX(., ExecSave);
    ExecScratchTop = ExecSave + (GiveBackAtExec ? ExecSaveBytes + ExecScratchBytes : 0);
    ResidentEnd = ALIGN(ExecScratchTop, 16);

    /* The code begins in the room the start-up code leaves: nothing above
       ExecSave runs after a load-and-execute, so the room need not be blank
       in the file. */
    .text : { *(.text .text.*) }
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
    BssDwords = (BssBytes + 3) / 4;
    StackDwords = StackBytes / 4;
    ASSERT(StackBytes % 4 == 0, "the start-up paints the stack four bytes at a time")
    ResidentBssWords = (ResidentBssEnd - ResidentBssStart) / 2;
    ExecKeepParagraphs = GiveBackAtExec ? ResidentEnd / 16 : 0;
    HeapArenaBytes = HeapArenaEnd - HeapArenaStart;
    ProgramParagraphs = (ProgramEnd + 15) / 16;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame.*) *(.gnu.*) }
}
