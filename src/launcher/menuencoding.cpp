// The menu file's encodings: a line in UTF-8, MIK or ASCII turned into MIK,
// told apart by UTF-8's own rules; a character the font lacks is named.
#include "launcher/menuencoding.h"

// The code points of the MIK glyphs outside ASCII and the Cyrillic letters,
// bytes 01h-1Fh, 7Fh and C0h-FEh, for reading UTF-8 files.
struct OtherGlyphs {
    uint16_t CodePoint[96];
};
static constexpr OtherGlyphs MakeOtherGlyphs()
{
    OtherGlyphs g{};
    int n = 0;
    for (int b = 1; b < 0xFF; ++b)
        if (b < 0x20 || b == 0x7F || b >= 0xC0)
            g.CodePoint[n++] = MikCodePoints[b];
    return g;
}
static constexpr OtherGlyphs Glyphs = MakeOtherGlyphs();

static uint8_t GlyphByte(int index)
{
    return static_cast<uint8_t>(index < 31 ? index + 1 : index == 31 ? 0x7F : index - 32 + 0xC0);
}

// The MIK byte of a code point over 7Fh; 0 when the font has none.
static uint8_t MikByteFor(uint16_t cp)
{
    if (cp >= 0x410 && cp <= 0x44F)
        return static_cast<uint8_t>(cp - 0x410 + 0x80);
    for (int i = 0; i < 96; ++i)
        if (Glyphs.CodePoint[i] == cp)
            return GlyphByte(i);
    return 0;
}

// The length of the well-formed UTF-8 sequence at `s` (2 to 4), or 0.
static uint8_t Utf8Length(const uint8_t* s, const uint8_t* end, uint32_t& cp)
{
    uint8_t b = s[0];
    uint8_t n = b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
    if (n == 0 || n > end - s)
        return 0;
    cp = b & (0x7F >> n);
    for (uint8_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates (D800-DFFF) and code points past U+10FFFF
    // are no UTF-8; a lead byte of C2h or more makes two bytes long enough.
    if (cp < (n == 3 ? 0x800u : n == 4 ? 0x10000u : 0) || cp > 0x10FFFF || (cp >> 11) == 0x1B)
        return 0;
    return n;
}

static bool IsUtf8(const uint8_t* s, const uint8_t* end)
{
    while (s < end) {
        uint32_t cp;
        uint8_t n = s[0] < 0x80 ? 1 : Utf8Length(s, end, cp);
        if (n == 0)
            return false;
        s += n;
    }
    return true;
}

static void AppendHex(TextBuf<16>& text, uint32_t value, uint8_t digits)
{
    while (digits-- > 0)
        AppendChar(text, static_cast<uint8_t>("0123456789ABCDEF"[(value >> (4 * digits)) & 15]));
}

uint8_t LineToMik(uint8_t* s, uint8_t& lineLen, uint8_t& encoding, TextBuf<16>& glyph)
{
    const uint8_t* in = s;
    const uint8_t* end = s + lineLen;
    uint8_t* out = s;
    while (in < end) {
        uint8_t c = *in;
        if (c < 0x80 || encoding == EncodingMik) {
            // Control characters other than tab, and the blank FFh, are no text.
            if ((c < 0x20 && c != '\t') || c == 0x7F || c == 0xFF)
                return FaultBadBytes;
            *out++ = c;
            ++in;
            continue;
        }
        // The first line with a byte over 7Fh tells the encoding (what is
        // before the byte is ASCII); after it, a UTF-8 line is checked as it
        // is turned into MIK.
        if (encoding == EncodingUnknown) {
            encoding = IsUtf8(in, end) ? EncodingUtf8 : EncodingMik;
            continue;
        }
        uint8_t d = in + 1 < end ? in[1] : 0;
        // The Cyrillic letters А-я (D0 90-D0 BF, D1 80-D1 8F), most of what
        // is not ASCII: MIK 80h-BFh.
        if ((c == 0xD0 && d >= 0x90 && d <= 0xBF) || (c == 0xD1 && d >= 0x80 && d <= 0x8F)) {
            *out++ = static_cast<uint8_t>(c == 0xD0 ? d - 0x10 : d + 0x30);
            in += 2;
            continue;
        }
        uint32_t cp;
        uint8_t n = Utf8Length(in, end, cp);
        if (n == 0)
            return FaultBadBytes;
        uint8_t b = cp > 0xFFFF ? 0 : MikByteFor(static_cast<uint16_t>(cp));
        if (b == 0) {
            glyph.Len = 0;
            Append(glyph, "U+"_mik);
            AppendHex(glyph, cp, cp > 0xFFFF ? 6 : 4);
            return FaultNoGlyph;
        }
        *out++ = b;
        in += n;
    }
    lineLen = static_cast<uint8_t>(out - s);
    return NoMenuFault;
}
