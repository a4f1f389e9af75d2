// The built-in games' table as the build made it (tools/menugen.cpp), unpacked
// into the games table at start in place of parsing their text.
#include "launcher/menufile.h"

// Unpacks `len` bytes of the built-in table from `in` into `out`; returns
// where the table goes on.
static const uint8_t* Unpack(const uint8_t* in, uint8_t* out, uint16_t len)
{
    for (uint8_t* end = out + len; out < end;) {
        uint8_t n = *in++;
        __builtin_memcpy(out, in, n);
        out += n;
        in += n;
        uint8_t run = *in++;
        n = run & 0x7F;
        __builtin_memset(out, run & 0x80 ? ' ' : 0, n);
        out += n;
    }
    return in;
}

void MenuUseBuiltIn()
{
    const uint8_t* in = Unpack(BuiltInTable, reinterpret_cast<uint8_t*>(MenuNodes),
                               static_cast<uint16_t>(BuiltInNodeCount * sizeof(MenuNode)));
    Unpack(in, MenuPool, BuiltInPoolBytes);
    NodeCount = BuiltInNodeCount;
    MenuGameCount = BuiltInGameCount;
    MenuPoolUsed = BuiltInPoolBytes;
}
