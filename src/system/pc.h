// The seam between the system and the machine it runs on: software interrupts
// with a register set, I/O ports, the interrupt flag and real-mode memory by
// segment and offset. The DOS target implements it with instructions; the host
// target with the emulated PC. Nothing above this header knows which one it has.
#pragma once
#include <stdint.h>

// The 8086 register set as an interrupt sees it, with the byte halves of AX-DX.
struct Registers {
    union { uint16_t AX; struct { uint8_t AL, AH; }; };
    union { uint16_t BX; struct { uint8_t BL, BH; }; };
    union { uint16_t CX; struct { uint8_t CL, CH; }; };
    union { uint16_t DX; struct { uint8_t DL, DH; }; };
    uint16_t BP, SI, DI, DS, ES;
    uint16_t Flags;
};

const uint16_t CarryFlag = 0x0001;
const uint16_t ZeroFlag = 0x0040;

// A real-mode address.
struct FarPtr {
    uint16_t Seg;
    uint16_t Ofs;
};

// Raises software interrupt `vector` with the registers in `r` and leaves the
// registers it returns in `r`. Used for the video BIOS (10h), the system
// services (15h), the keyboard BIOS (16h) and DOS (21h).
void Intr(uint8_t vector, Registers& r);

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

void DisableInterrupts();
void EnableInterrupts();

uint8_t PeekByte(uint16_t seg, uint16_t ofs);
uint16_t PeekWord(uint16_t seg, uint16_t ofs);
void PokeByte(uint16_t seg, uint16_t ofs, uint8_t value);
void PokeWord(uint16_t seg, uint16_t ofs, uint16_t value);

// Block copies between far memory and a buffer of the program's own.
void CopyFromFar(uint16_t seg, uint16_t ofs, void* dest, uint16_t bytes);
void CopyToFar(const void* src, uint16_t seg, uint16_t ofs, uint16_t bytes);

// True once Ctrl-Break was pressed since the last call; the call clears it.
// The platform's break handler sets the flag.
bool TakeCtrlBreak();

// The segment:offset under which an object of the program can be handed to an
// interrupt service, which may read and write it there.
FarPtr FarPointerOfBytes(const void* object, uint16_t bytes);

template <class T>
FarPtr FarPointerOf(const T& object)
{
    return FarPointerOfBytes(&object, sizeof object);
}

// The entry of the platform's own handler for an interrupt the run-time takes
// over at start-up: 00h divide error, 1Bh Ctrl-Break, 23h Ctrl-C, 24h critical
// error. The Ctrl-Break handler sets the flag TakeCtrlBreak reads.
FarPtr RuntimeHandler(uint8_t vector);

// The segment:offset of a code address, as the run-time error line shows it.
FarPtr CodeAddressOf(const void* code);

// What the platform offers beyond a PC's DOS. Whether it runs programs of its
// own besides DOS programs (Linux programs on the host; none on DOS); after
// ExecNativeNext the next load-and-execute call runs one: its name is looked
// for as the platform looks for its programs (the current directory, a path,
// or its PATH) and its tail is split into arguments.
bool RunsNativePrograms();
void ExecNativeNext();
// The zero-terminated name of the menu file the launcher reads at start-up:
// KALDRO.INI in the current directory unless the platform was told another.
const char* MenuFileName();
