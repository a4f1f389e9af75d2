// The seam for the host build: every operation goes to the emulated PC.
#include "platform/host/emulated/emulated_pc.h"
#include <cstdio>
#include <cstdlib>
#include "system/heap.h"
#include "system/pc.h"

// The host gives the launcher the largest heap it is built for.
alignas(8) uint8_t HeapArena[23392];
extern const uint16_t HeapSize = sizeof HeapArena;

static EmulatedPc& Pc()
{
    if (CurrentPc == nullptr) {
        std::fputs("kaldro: no emulated PC is set up\n", stderr);
        std::abort();
    }
    return *CurrentPc;
}

void Intr(uint8_t vector, Registers& r) { Pc().Interrupt(vector, r); }
uint8_t PortIn(uint16_t port) { return Pc().In(port); }
void PortOut(uint16_t port, uint8_t value) { Pc().Out(port, value); }
void DisableInterrupts() { Pc().Cli(); }
void EnableInterrupts() { Pc().Sti(); }
uint8_t PeekByte(uint16_t seg, uint16_t ofs) { return Pc().Peek(seg, ofs); }
uint16_t PeekWord(uint16_t seg, uint16_t ofs) { return Pc().PeekW(seg, ofs); }
void PokeByte(uint16_t seg, uint16_t ofs, uint8_t value) { Pc().Poke(seg, ofs, value); }
void PokeWord(uint16_t seg, uint16_t ofs, uint16_t value) { Pc().PokeW(seg, ofs, value); }
void CopyFromFar(uint16_t seg, uint16_t ofs, void* dest, uint16_t bytes) { Pc().CopyFrom(seg, ofs, dest, bytes); }
void CopyToFar(const void* src, uint16_t seg, uint16_t ofs, uint16_t bytes) { Pc().CopyTo(src, seg, ofs, bytes); }
FarPtr FarPointerOfBytes(const void* object, uint16_t bytes) { return Pc().MapObject(object, bytes); }

bool TakeCtrlBreak() { return Pc().TakeBreakFlag(); }

// The emulated run-time's handlers live in its code segment; the emulated
// keyboard raises the Ctrl-Break flag itself.
FarPtr RuntimeHandler(uint8_t vector)
{
    return FarPtr{0x1000, static_cast<uint16_t>(0x0100 + vector * 16)};
}

FarPtr CodeAddressOf(const void* code)
{
    auto at = reinterpret_cast<uintptr_t>(code);
    return FarPtr{static_cast<uint16_t>(at >> 16), static_cast<uint16_t>(at)};
}

bool RunsNativePrograms() { return true; }
void ExecNativeNext() { Pc().NativeNext = true; }
const char* MenuFileName() { return Pc().MenuFile.c_str(); }
