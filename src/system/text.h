// Texts: length-held byte strings of at most 255 MIK bytes. Owns the compile-time
// conversion of UTF-8 literals ("Изход"_mik), joining and number formatting.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "system/mik.h"

const uint8_t TextMax = 255;

// A view of a text someone else holds: a literal, a Text, a button's caption.
struct TextRef {
    const uint8_t* Chars;
    uint8_t Len;
};

// A text with its own storage.
struct Text {
    uint8_t Len;
    uint8_t Chars[TextMax];

    operator TextRef() const { return TextRef{Chars, Len}; }
};

Text MakeText(TextRef source);
// Joining stops at 255 characters: what does not fit is dropped.
void Append(Text& text, TextRef tail);
void AppendChar(Text& text, uint8_t ch);
// Decimal, without leading zeros or spaces.
void AppendNumber(Text& text, uint16_t number);
Text NumberText(uint16_t number);
Text operator+(TextRef head, TextRef tail);
bool SameText(TextRef a, TextRef b);

// A UTF-8 string literal captured as a template argument.
template <size_t N>
struct Utf8Literal {
    char Bytes[N];
    consteval Utf8Literal(const char (&s)[N])
    {
        for (size_t i = 0; i < N; ++i)
            Bytes[i] = s[i];
    }
};

// Decodes the UTF-8 sequence at `at`, moving `at` past it.
template <size_t N>
consteval uint32_t NextCodePoint(const Utf8Literal<N>& s, size_t& at)
{
    uint8_t b = static_cast<uint8_t>(s.Bytes[at++]);
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = more == 0 ? b : b & (0x3F >> more);
    while (more-- > 0)
        cp = (cp << 6) | (static_cast<uint8_t>(s.Bytes[at++]) & 0x3F);
    return cp;
}

template <size_t N>
consteval size_t MikLength(const Utf8Literal<N>& s)
{
    size_t len = 0;
    for (size_t at = 0; at < N - 1; ++len)
        NextCodePoint(s, at);
    if (len > TextMax)
        MikLacksThisCharacter();  // longer than a text can hold
    return len;
}

template <size_t L>
struct MikBytes {
    uint8_t Chars[L + 1];
};

template <Utf8Literal S>
consteval MikBytes<MikLength(S)> ConvertToMik()
{
    MikBytes<MikLength(S)> out{};
    size_t at = 0;
    for (size_t i = 0; i < MikLength(S); ++i)
        out.Chars[i] = MikByteOf(NextCodePoint(S, at));
    return out;
}

template <Utf8Literal S>
inline constexpr MikBytes<MikLength(S)> MikLiteral = ConvertToMik<S>();

// "Главно меню"_mik: the text in MIK bytes, converted while compiling.
template <Utf8Literal S>
constexpr TextRef operator""_mik()
{
    return TextRef{MikLiteral<S>.Chars, static_cast<uint8_t>(MikLength(S))};
}
