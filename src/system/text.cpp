#include "system/text.h"

Text MakeText(TextRef source)
{
    Text text;
    text.Len = 0;
    Append(text, source);
    return text;
}

void Append(Text& text, TextRef tail)
{
    for (uint8_t i = 0; i < tail.Len && text.Len < TextMax; ++i)
        text.Chars[text.Len++] = tail.Chars[i];
}

void AppendChar(Text& text, uint8_t ch)
{
    if (text.Len < TextMax)
        text.Chars[text.Len++] = ch;
}

void AppendNumber(Text& text, uint16_t number)
{
    uint8_t digits[5];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<uint8_t>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0)
        AppendChar(text, digits[--count]);
}

Text NumberText(uint16_t number)
{
    Text text;
    text.Len = 0;
    AppendNumber(text, number);
    return text;
}

Text operator+(TextRef head, TextRef tail)
{
    Text text = MakeText(head);
    Append(text, tail);
    return text;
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
