#include "platform/host/terminal/key_decoder.h"
#include <cstdlib>

static const int DefaultEscDelayMs = 100;
static const int LongestEscDelayMs = 10000;

int EscDelayMsOf(const char* escdelay)
{
    if (escdelay == nullptr || *escdelay == '\0')
        return DefaultEscDelayMs;
    long ms = 0;
    for (const char* at = escdelay; *at; ++at) {
        if (*at < '0' || *at > '9')
            return DefaultEscDelayMs;
        ms = ms * 10 + (*at - '0');
        if (ms > LongestEscDelayMs)
            return LongestEscDelayMs;
    }
    return static_cast<int>(ms);
}

static KeyAction Bios(uint16_t key)
{
    return KeyAction{KeyKind::Bios, key};
}

static const KeyAction NoKey{KeyKind::None, 0};

// Modifiers as xterm sends them: parameter 1 + the sum of Shift 1, Alt 2, Ctrl 4.
enum { Plain, Shift, Ctrl, Other };

static int ModifierOf(int parameter)
{
    if (parameter <= 1)
        return Plain;
    int bits = parameter - 1;
    if (bits == 1)
        return Shift;
    if (bits == 4 || bits == 5)
        return Ctrl;  // Ctrl, or Ctrl with Shift
    return Other;
}

// The cursor keys and Home/End by their final letter; with Ctrl the codes of
// an enhanced keyboard's BIOS; Shift alone changes nothing a BIOS key word shows.
static KeyAction CursorKey(uint8_t final, int modifier)
{
    static const struct {
        uint8_t Final;
        uint16_t Plain, Ctrl;
    } keys[] = {{'A', 0x4800, 0x8D00}, {'B', 0x5000, 0x9100}, {'C', 0x4D00, 0x7400},
                {'D', 0x4B00, 0x7300}, {'H', 0x4700, 0x7700}, {'F', 0x4F00, 0x7500}};
    for (const auto& key : keys)
        if (key.Final == final) {
            if (modifier == Plain || modifier == Shift)
                return Bios(key.Plain);
            return modifier == Ctrl ? Bios(key.Ctrl) : NoKey;
        }
    return NoKey;
}

static KeyAction FunctionKey(int number)
{
    if (number >= 1 && number <= 10)
        return Bios(static_cast<uint16_t>((0x3A + number) << 8));
    if (number == 11 || number == 12)
        return Bios(static_cast<uint16_t>((0x85 + number - 11) << 8));
    return NoKey;
}

// ESC [ n ~: the editing keys and the function keys by number.
static KeyAction TildeKey(int number)
{
    switch (number) {
    case 1: case 7: return Bios(0x4700);
    case 2: return Bios(0x5200);
    case 3: return Bios(0x5300);
    case 4: case 8: return Bios(0x4F00);
    case 5: return Bios(0x4900);
    case 6: return Bios(0x5100);
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(number - 11);
    case 23: case 24: return FunctionKey(number - 12);
    }
    return NoKey;
}

// ESC O x with the keypad in application mode: its keys as the BIOS gives
// them with Num Lock on (the keypad's own scan codes, the character typed).
static KeyAction KeypadKey(uint8_t final)
{
    static const uint16_t digits[10] = {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34,
                                        0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939};
    if (final >= 'p' && final <= 'y')
        return Bios(digits[final - 'p']);
    switch (final) {
    case 'M': return Bios(0x1C0D);
    case 'j': return Bios(0x372A);
    case 'k': return Bios(0x4E2B);
    case 'l': return Bios(0x332C);
    case 'm': return Bios(0x4A2D);
    case 'n': return Bios(0x532E);
    case 'o': return Bios(0x352F);
    case 'X': return Bios(0x0D3D);
    case 'P': case 'Q': case 'R': case 'S': return FunctionKey(final - 'P' + 1);
    }
    return NoKey;
}

// The numbers of a sequence's parameters, "1;5" -> 1, 5; missing ones are 0.
static void ReadParameters(const uint8_t* at, const uint8_t* end, int& first, int& second, bool& plainDigits)
{
    first = second = 0;
    int* into = &first;
    plainDigits = true;
    for (; at < end; ++at) {
        if (*at >= '0' && *at <= '9') {
            if (*into < 1000)
                *into = *into * 10 + (*at - '0');
        } else if (*at == ';' && into == &first) {
            into = &second;
        } else {
            plainDigits = false;  // private markers (<, =, >, ?) or a third parameter
        }
    }
}

static KeyAction SequenceKey(const uint8_t* bytes, size_t length)
{
    uint8_t kind = bytes[1], final = bytes[length - 1];
    int first, second;
    bool plainDigits;
    if (kind == 'O') {
        ReadParameters(bytes + 2, bytes + length - 1, first, second, plainDigits);
        int modifier = plainDigits ? ModifierOf(first) : Other;
        KeyAction cursor = CursorKey(final, modifier);
        if (cursor.Kind != KeyKind::None || modifier != Plain)
            return cursor;
        return KeypadKey(final);
    }
    if (length == 4 && bytes[2] == '[')  // the Linux console's F1-F5: ESC [ [ A-E
        return final >= 'A' && final <= 'E' ? FunctionKey(final - 'A' + 1) : NoKey;
    ReadParameters(bytes + 2, bytes + length - 1, first, second, plainDigits);
    if (!plainDigits)
        return NoKey;
    if (final == '~')
        return ModifierOf(second) == Plain ? TildeKey(first) : NoKey;
    if (final == 'Z')
        return first <= 1 && second == 0 ? Bios(0x0F00) : NoKey;  // Shift-Tab
    int modifier = ModifierOf(second);
    if (final >= 'P' && final <= 'S')
        return modifier == Plain ? FunctionKey(final - 'P' + 1) : NoKey;
    return CursorKey(final, modifier);
}

static bool IsFinal(uint8_t byte)
{
    return byte >= 0x40 && byte <= 0x7E;
}

void KeyDecoder::Finish(std::vector<KeyAction>& out)
{
    KeyAction key = SequenceKey(Bytes, Length);
    if (key.Kind != KeyKind::None)
        out.push_back(key);
    Length = 0;
}

void KeyDecoder::Feed(uint8_t byte, std::vector<KeyAction>& out)
{
    if (Utf8Left > 0) {
        if (byte >= 0x80 && byte <= 0xBF) {
            --Utf8Left;  // a character the PC's keyboard has no key for
            return;
        }
        Utf8Left = 0;  // cut short: the byte starts something new
    }
    if (Length == 0) {
        if (byte == 0x1B) {
            Bytes[Length++] = byte;
        } else if (byte >= 0xC2 && byte <= 0xF4) {
            Utf8Left = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        } else if (byte < 0x80) {
            KeyAction key = KeyActionOf(byte);
            if (key.Kind != KeyKind::None)
                out.push_back(key);
        }
        return;
    }
    if (Length == 1) {
        if (byte == '[' || byte == 'O') {
            Bytes[Length++] = byte;
        } else if (byte == 0x1B) {
            out.push_back(Bios(0x011B));  // Esc, then a new sequence
        } else {
            Length = 0;  // Alt with a key: no BIOS key word without the scan code of a real keyboard
            if (byte >= 0x80)
                Feed(byte, out);
        }
        return;
    }
    // Inside ESC [ or ESC O: parameters and intermediates, then a final byte.
    bool linuxFunctionKey = Length == 2 && Bytes[1] == '[' && byte == '[';
    if (byte < 0x20 || byte > 0x7E) {
        Length = 0;  // not part of any sequence: the sequence so far is dropped
        Feed(byte, out);
        return;
    }
    Bytes[Length++] = byte;
    if ((IsFinal(byte) && !linuxFunctionKey) || (Length == 4 && Bytes[2] == '[')) {
        Finish(out);
    } else if (Length == sizeof Bytes) {
        Length = 0;  // longer than any key's sequence
    }
}

void KeyDecoder::Expire(std::vector<KeyAction>& out)
{
    if (Length == 1)
        out.push_back(Bios(0x011B));
    Length = 0;
    Utf8Left = 0;
}
