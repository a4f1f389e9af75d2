#include "system/dos_services.h"
#include "system/heap.h"
#include "system/pc.h"
#include "system/resident.h"
#include "system/runtime.h"

// Read, swapped back and given back after a game: resident while it runs.
RESIDENT_DATA uint16_t DosError;

RESIDENT_CONST static const uint8_t SavedNumbers[19] = {0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
RESIDENT_DATA static FarPtr SavedVectors[19];  // swapped with the vectors around a child program
RESIDENT_CONST static const uint8_t TakenOver[4] = {0x00, 0x1B, 0x23, 0x24};
RESIDENT_DATA FarPtr FoundVectors[4];
RESIDENT_DATA static bool VectorsTaken;        // start-up has installed its own handlers

RESIDENT FarPtr GetVector(uint8_t number)
{
    Registers r{};
    r.AH = 0x35;
    r.AL = number;
    Intr(0x21, r);
    return FarPtr{r.ES, r.BX};
}

RESIDENT void SetVector(uint8_t number, FarPtr handler)
{
    Registers r{};
    r.AH = 0x25;
    r.AL = number;
    r.DS = handler.Seg;
    r.DX = handler.Ofs;
    Intr(0x21, r);
}

void RuntimeInit()
{
    HeapReset();
    DosError = 0;
    for (uint8_t i = 0; i < 19; ++i)
        SavedVectors[i] = GetVector(SavedNumbers[i]);
    for (uint8_t i = 0; i < 4; ++i) {
        FoundVectors[i] = GetVector(TakenOver[i]);
        SetVector(TakenOver[i], RuntimeHandler(TakenOver[i]));
    }
    VectorsTaken = true;
}

RESIDENT void SwapVectors()
{
    for (uint8_t i = 0; i < 19; ++i) {
        FarPtr current = GetVector(SavedNumbers[i]);
        SetVector(SavedNumbers[i], SavedVectors[i]);
        SavedVectors[i] = current;
    }
}

// The run-time changes only the four it took over. The other 15 saved ones
// are as found: after a game, the swap back put back what they were before it
// ran, and it keeps what the game left in SavedVectors, which is why the four
// have a copy of their own.
RESIDENT void RestoreVectors()
{
    if (!VectorsTaken)
        return;
#pragma GCC unroll 1  // four calls in a row cost the resident part 40 bytes
    for (uint8_t i = 0; i < 4; ++i)
        SetVector(TakenOver[i], FoundVectors[i]);
}

// File names for DOS, zero-terminated; kept off the stack, which is small on DOS.
static uint8_t Path[256];

// Puts at most `longest` characters of the name into `path`, zero-terminated;
// returns how many.
static uint8_t PutPath(TextRef name, uint8_t* path, uint8_t longest)
{
    uint8_t len = name.Len > longest ? longest : name.Len;
    for (uint8_t i = 0; i < len; ++i)
        path[i] = name.Chars[i];
    path[len] = 0;
    return len;
}

// DOS's EXEC parameter block.
struct ExecBlock {
    uint16_t Environment;  // 0: a copy of the launcher's own environment
    uint16_t TailOfs, TailSeg;
    uint16_t Fcb1Ofs, Fcb1Seg;
    uint16_t Fcb2Ofs, Fcb2Seg;
};

// Fills an FCB from the text at `at` (leading separators skipped) and returns
// where the parse stopped.
static FarPtr ParseIntoFcb(FarPtr at, FarPtr fcb)
{
    Registers r{};
    r.AX = 0x2901;
    r.DS = at.Seg;
    r.SI = at.Ofs;
    r.ES = fcb.Seg;
    r.DI = fcb.Ofs;
    Intr(0x21, r);
    return FarPtr{r.DS, r.SI};
}

// What DOS reads while it loads the game, when all but the resident part of
// the program may already be the game's.
EXEC_DATA static uint8_t ExecPath[80];       // the program's name, zero-terminated
EXEC_DATA static uint8_t ExecPathLen;
EXEC_DATA static uint8_t CommandTail[128];  // length byte, up to 126 characters, CR
EXEC_DATA static uint8_t Fcbs[2][37];
EXEC_DATA static ExecBlock Block;

// The tail in its DOS form, the two FCBs parsed from it, the name and the
// parameter block, where DOS reads them during the load.
NOT_RESIDENT static void PrepareExec(TextRef program, TextRef tail)
{
    // Blank, as the game finds them: DOS copies the tail's buffer and the
    // FCBs past what it and the parse write into them.
    __builtin_memset(CommandTail, 0, sizeof CommandTail);
    __builtin_memset(Fcbs, 0, sizeof Fcbs);
    uint8_t tailLen = tail.Len > 126 ? 126 : tail.Len;
    CommandTail[0] = tailLen;
    for (uint8_t i = 0; i < tailLen; ++i)
        CommandTail[1 + i] = tail.Chars[i];
    CommandTail[1 + tailLen] = '\r';

    FarPtr tailAt = FarPointerOf(CommandTail);
    FarPtr fcb1 = FarPointerOf(Fcbs[0]);
    FarPtr fcb2 = FarPointerOf(Fcbs[1]);
    FarPtr stop = ParseIntoFcb(FarPtr{tailAt.Seg, static_cast<uint16_t>(tailAt.Ofs + 1)}, fcb1);
    ParseIntoFcb(stop, fcb2);
    Block = ExecBlock{0, tailAt.Ofs, tailAt.Seg, fcb1.Ofs, fcb1.Seg, fcb2.Ofs, fcb2.Seg};
    ExecPathLen = PutPath(program, ExecPath, 79);
}

RESIDENT void Exec(TextRef program, TextRef tail)
{
    PrepareExec(program, tail);
    FarPtr path = FarPointerOf(ExecPath);
    FarPtr block = FarPointerOf(Block);
    Registers r{};
    r.AX = 0x4B00;
    r.DS = path.Seg;
    r.DX = path.Ofs;
    r.ES = block.Seg;
    r.BX = block.Ofs;
    Intr(0x21, r);
    DosError = (r.Flags & CarryFlag) ? r.AX : 0;
}

RESIDENT TextRef ExecName()
{
    return TextRef{ExecPath, ExecPathLen};
}

bool OpenFile(TextRef name, uint8_t accessMode, uint16_t& handle)
{
    PutPath(name, Path, TextMax);
    FarPtr path = FarPointerOf(Path);
    Registers r{};
    r.AH = 0x3D;
    r.AL = accessMode;
    r.DS = path.Seg;
    r.DX = path.Ofs;
    Intr(0x21, r);
    handle = r.AX;
    return (r.Flags & CarryFlag) == 0;
}

bool ReadFile(uint16_t handle, uint8_t* into, uint16_t bytes, uint16_t& got)
{
    FarPtr buffer = FarPointerOfBytes(into, bytes);
    Registers r{};
    r.AH = 0x3F;
    r.BX = handle;
    r.CX = bytes;
    r.DS = buffer.Seg;
    r.DX = buffer.Ofs;
    Intr(0x21, r);
    got = r.AX;
    return (r.Flags & CarryFlag) == 0;
}

void CloseFile(uint16_t handle)
{
    Registers r{};
    r.AH = 0x3E;
    r.BX = handle;
    Intr(0x21, r);
    if (r.Flags & CarryFlag)
        RunError(static_cast<uint8_t>(r.AX));
}
