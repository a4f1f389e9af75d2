#include "system/runtime.h"
#include "system/dos.h"
#include "system/pc.h"

OutputProc StandardOutput = WriteDosHandle;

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

void Halt(uint8_t exitCode)
{
    RestoreVectors();
    Registers r{};
    r.AH = 0x4C;  // terminate with a return code
    r.AL = exitCode;
    Intr(0x21, r);
    __builtin_unreachable();
}

static void AppendHex(Text& text, uint16_t value)
{
    for (int shift = 12; shift >= 0; shift -= 4)
        AppendChar(text, static_cast<uint8_t>("0123456789ABCDEF"[(value >> shift) & 15]));
}

void RunError(uint8_t code)
{
    FarPtr where = CodeAddressOf(__builtin_extract_return_addr(__builtin_return_address(0)));
    RunErrorAt(code, where.Seg, where.Ofs);
}

void RunErrorAt(uint8_t code, uint16_t seg, uint16_t ofs)
{
    Text line = MakeText("Runtime error "_mik);
    AppendChar(line, static_cast<uint8_t>('0' + code / 100));
    AppendChar(line, static_cast<uint8_t>('0' + code / 10 % 10));
    AppendChar(line, static_cast<uint8_t>('0' + code % 10));
    Append(line, " at "_mik);
    AppendHex(line, seg);
    AppendChar(line, ':');
    AppendHex(line, ofs);
    Append(line, ".\r\n"_mik);
    StandardOutput(line);
    Halt(code);
}
