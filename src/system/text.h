// Texts: length-held byte strings of at most 255 MIK bytes. Owns the compile-time
// conversion of UTF-8 literals ("Изход"_mik), joining and number formatting
// into a text's own buffer.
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

// A text with storage of its own for up to Max characters: the one buffer
// that keeps a text being built (a message, a prompt, a command tail).
// Texts are built in place there, never returned or held by value.
template <uint8_t Max>
struct TextBuf {
    uint8_t Len;
    uint8_t Chars[Max];

    operator TextRef() const { return TextRef{Chars, Len}; }
};
using Text = TextBuf<TextMax>;

// Adds `tail` to the text whose length byte is at `text`, its characters
// after it, with room for `room` characters: what does not fit is dropped.
void AppendTo(uint8_t* text, uint8_t room, TextRef tail);

template <uint8_t Max>
void Append(TextBuf<Max>& text, TextRef tail)
{
    AppendTo(&text.Len, Max, tail);
}

template <uint8_t Max>
void AppendChar(TextBuf<Max>& text, uint8_t ch)
{
    AppendTo(&text.Len, Max, TextRef{&ch, 1});
}

// Decimal, without leading zeros or spaces.
void AppendNumberTo(uint8_t* text, uint8_t room, uint16_t number);

template <uint8_t Max>
void AppendNumber(TextBuf<Max>& text, uint16_t number)
{
    AppendNumberTo(&text.Len, Max, number);
}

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
    uint8_t Chars[L > 0 ? L : 1];  // an array of none is not allowed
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

// A literal in a writable buffer, for a text that changes in place (a digit
// put into a title); converted while compiling, so constinit holds.
template <Utf8Literal S>
consteval TextBuf<MikLength(S)> MikBuffer()
{
    TextBuf<MikLength(S)> text{};
    text.Len = static_cast<uint8_t>(MikLength(S));
    for (size_t i = 0; i < MikLength(S); ++i)
        text.Chars[i] = MikLiteral<S>.Chars[i];
    return text;
}
