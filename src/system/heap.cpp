#include "system/heap.h"
#include "system/resident.h"
#include "system/runtime.h"

// Sizes are kept in 8-byte units, so every free block can hold its own list
// node. Free blocks below the top form a list in address order; the space from
// HeapTop to the end of the arena has never been handed out or was given back.
static const uint16_t Unit = 8;

struct FreeNode {
    uint16_t Next;  // offset of the next free block, or NoBlock
    uint16_t Size;  // bytes, a multiple of Unit
};

static const uint16_t NoBlock = 0xFFFF;

static uint16_t HeapTop;    // first offset never handed out
static uint16_t FreeList;   // first free block below HeapTop, or NoBlock
static uint16_t UsedBytes;  // bytes in live blocks
// Largest HeapTop so far (HeapHighWater). Not static: the DOS start-up's info
// block names it, for the DOS tests to read from a launcher that has ended;
// resident, so it is still there after a game used all the memory given back.
RESIDENT_DATA uint16_t HeapHighWaterMark;

static FreeNode& NodeAt(uint16_t ofs)
{
    return *reinterpret_cast<FreeNode*>(HeapArena + ofs);
}

static uint16_t RoundUp(uint16_t bytes)
{
    return static_cast<uint16_t>((bytes + Unit - 1) & ~(Unit - 1));
}

void HeapReset()
{
    HeapTop = 0;
    FreeList = NoBlock;
    UsedBytes = 0;
    HeapHighWaterMark = 0;
}

void* HeapAlloc(uint16_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes > HeapSize)
        RunError(203);
    uint16_t size = RoundUp(bytes);
    // First fit in the free list.
    uint16_t* link = &FreeList;
    while (*link != NoBlock) {
        uint16_t ofs = *link;
        FreeNode& node = NodeAt(ofs);
        if (node.Size >= size) {
            if (node.Size == size) {
                *link = node.Next;
            } else {
                uint16_t rest = static_cast<uint16_t>(ofs + size);
                NodeAt(rest) = FreeNode{node.Next, static_cast<uint16_t>(node.Size - size)};
                *link = rest;
            }
            UsedBytes = static_cast<uint16_t>(UsedBytes + size);
            return HeapArena + ofs;
        }
        link = &node.Next;
    }
    if (size > HeapSize - HeapTop)
        RunError(203);
    void* block = HeapArena + HeapTop;
    HeapTop = static_cast<uint16_t>(HeapTop + size);
    if (HeapTop > HeapHighWaterMark)
        HeapHighWaterMark = HeapTop;
    UsedBytes = static_cast<uint16_t>(UsedBytes + size);
    return block;
}

void HeapFree(void* block, uint16_t bytes)
{
    if (block == nullptr || bytes == 0)
        return;
    uint16_t ofs = static_cast<uint16_t>(static_cast<uint8_t*>(block) - HeapArena);
    uint16_t size = RoundUp(bytes);
    UsedBytes = static_cast<uint16_t>(UsedBytes - size);
    // Find the free neighbours in address order: `link` is where the pointer
    // to the freed block goes, `prev` the free block before it.
    uint16_t* link = &FreeList;
    uint16_t* prevLink = nullptr;
    uint16_t prev = NoBlock;
    while (*link != NoBlock && *link < ofs) {
        prevLink = link;
        prev = *link;
        link = &NodeAt(prev).Next;
    }
    uint16_t next = *link;
    if (next != NoBlock && ofs + size == next) {
        size = static_cast<uint16_t>(size + NodeAt(next).Size);
        next = NodeAt(next).Next;
    }
    if (prev != NoBlock && prev + NodeAt(prev).Size == ofs) {
        ofs = prev;
        size = static_cast<uint16_t>(size + NodeAt(prev).Size);
        link = prevLink;
    }
    // A free block that reaches the top gives its space back to the top.
    if (ofs + size == HeapTop) {
        *link = NoBlock;
        HeapTop = ofs;
        return;
    }
    NodeAt(ofs) = FreeNode{next, size};
    *link = ofs;
}

uint16_t HeapUsed()
{
    return UsedBytes;
}

uint16_t HeapHighWater()
{
    return HeapHighWaterMark;
}
