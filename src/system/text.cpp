#include "system/text.h"

// text[0] is the length and text[1..room] the characters: a TextBuf from its
// first byte, whatever its size.
void AppendTo(uint8_t* text, uint8_t room, TextRef tail)
{
    for (uint8_t i = 0; i < tail.Len && text[0] < room; ++i)
        text[1 + text[0]++] = tail.Chars[i];
}

void AppendNumberTo(uint8_t* text, uint8_t room, uint16_t number)
{
    uint8_t digits[5];
    uint8_t first = 5;
    do {
        digits[--first] = static_cast<uint8_t>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    AppendTo(text, room, TextRef{digits + first, static_cast<uint8_t>(5 - first)});
}

bool SameText(TextRef a, TextRef b)
{
    if (a.Len != b.Len)
        return false;
    for (uint8_t i = 0; i < a.Len; ++i)
        if (a.Chars[i] != b.Chars[i])
            return false;
    return true;
}
