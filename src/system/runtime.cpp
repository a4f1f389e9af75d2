#include "system/runtime.h"
#include "system/dos_services.h"
#include "system/pc.h"
#include "system/resident.h"

OutputProc StandardOutput = WriteDosHandle;
OutputProc ErrorOutput = WriteDosHandle;

void WriteDosHandle(TextRef text)
{
    FarPtr at = FarPointerOfBytes(text.Chars, text.Len);
    Registers r{};
    r.AH = 0x40;  // write to a file handle
    r.BX = 1;     // standard output
    r.CX = text.Len;
    r.DS = at.Seg;
    r.DX = at.Ofs;
    Intr(0x21, r);
}

RESIDENT void Halt(uint8_t exitCode)
{
    RestoreVectors();
    Registers r{};
    r.AH = 0x4C;  // terminate with a return code
    r.AL = exitCode;
    Intr(0x21, r);
    __builtin_unreachable();
}

// The error line, built in place: the number and the address go over the zeros.
constinit static TextBuf<33> ErrorLine = MikBuffer<"Runtime error 000 at 0000:0000.\r\n">();

// Writes `digits` digits of `value` in base `base`, the last one at `last`.
static void PutDigits(uint8_t* last, uint16_t value, uint8_t base, uint8_t digits)
{
    for (; digits > 0; --digits, value = static_cast<uint16_t>(value / base))
        *last-- = static_cast<uint8_t>("0123456789ABCDEF"[value % base]);
}

void RunError(uint8_t code)
{
    FarPtr where = CodeAddressOf(__builtin_extract_return_addr(__builtin_return_address(0)));
    RunErrorAt(code, where.Seg, where.Ofs);
}

void RunErrorAt(uint8_t code, uint16_t seg, uint16_t ofs)
{
    PutDigits(&ErrorLine.Chars[16], code, 10, 3);
    PutDigits(&ErrorLine.Chars[24], seg, 16, 4);
    PutDigits(&ErrorLine.Chars[29], ofs, 16, 4);
    ErrorOutput(ErrorLine);
    Halt(code);
}
