// The heap: a fixed arena from which the system takes every record, window
// buffer, button and menu. Blocks are freed with the size they were allocated
// with; running out ends the program with run-time error 203.
#pragma once
#include <stdint.h>

// The arena and its size belong to the platform: the host gives the largest
// heap the launcher may have, DOS the one its measured use needs.
extern uint8_t HeapArena[];  // aligned to 8 bytes
extern const uint16_t HeapSize;

// A block of `bytes` bytes; 0 bytes gives no block (a null pointer).
void* HeapAlloc(uint16_t bytes);
void HeapFree(void* block, uint16_t bytes);

// Empties the arena; the run-time's start-up does this once.
void HeapReset();
// Bytes held by live blocks, counted as the arena stores them (in 8-byte units).
uint16_t HeapUsed();
// The highest offset into the arena ever reached since the last HeapReset.
uint16_t HeapHighWater();

// Placement form for objects built in a heap block: new (HeapSlot{p}) T(...).
struct HeapSlot {
    void* Block;
};

inline void* operator new(decltype(sizeof 0), HeapSlot slot) noexcept
{
    return slot.Block;
}
