// BIOS key words as the keyboard service hands them out: scan code high,
// character low. Shared by the tests, the test table's key sequences and the
// tools that drive the launcher.
#pragma once
#include <stdint.h>

namespace Key {
const uint16_t Enter = 0x1C0D, Esc = 0x011B, Space = 0x3920, Backspace = 0x0E08, Tab = 0x0F09;
const uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
const uint16_t Home = 0x4700, End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100, F1 = 0x3B00;
// A letter or digit with its scan code.
inline uint16_t Char(char ch)
{
    static const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t firstScan[] = {0x02, 0x10, 0x1E, 0x2C};
    char lower = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == lower)
                return static_cast<uint16_t>(((firstScan[r] + i) << 8) | static_cast<uint8_t>(ch));
    return static_cast<uint8_t>(ch);
}
}  // namespace Key
