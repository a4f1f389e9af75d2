// The BIOS type-ahead buffer as the system reaches it: its head and tail
// words in the BIOS data area, and emptying it. The keyboard's flush and the
// console's Ctrl-Break path both empty it so; always inlined, so that it stays
// in whatever part of the program its caller lives in.
#pragma once
#include <stdint.h>
#include "system/pc.h"

constexpr uint16_t BiosDataSeg = 0x40;
constexpr uint16_t TypeAheadHead = 0x1A;  // 0040:001A, the next key to read
constexpr uint16_t TypeAheadTail = 0x1C;  // 0040:001C, the next free slot

// head := tail empties the buffer; with interrupts off the keyboard interrupt
// cannot store a key between the read and the write.
[[gnu::always_inline]] inline void EmptyTypeAhead()
{
    DisableInterrupts();
    PokeWord(BiosDataSeg, TypeAheadHead, PeekWord(BiosDataSeg, TypeAheadTail));
    EnableInterrupts();
}
