// The terminal's key decoder: sequences of every terminal family as BIOS key
// words, what is swallowed, and the Esc delay.
#include <gtest/gtest.h>
#include <string>
#include "platform/host/terminal/key_decoder.h"

namespace {

// The keys that the bytes give, with the Esc delay over at the end.
std::vector<KeyAction> Decode(const std::string& bytes, bool expire = true)
{
    KeyDecoder decoder;
    std::vector<KeyAction> keys;
    for (unsigned char b : bytes)
        decoder.Feed(b, keys);
    if (expire)
        decoder.Expire(keys);
    return keys;
}

std::vector<KeyAction> Bios(std::initializer_list<uint16_t> words)
{
    std::vector<KeyAction> keys;
    for (uint16_t w : words)
        keys.push_back(KeyAction{KeyKind::Bios, w});
    return keys;
}

TEST(KeyDecoder, SequencesOfTheTerminalFamilies)
{
    struct Case {
        const char* Bytes;
        std::vector<KeyAction> Keys;
    } cases[] = {
        // Cursor keys in normal and application mode, with modifiers.
        {"\x1b[A", Bios({0x4800})}, {"\x1bOB", Bios({0x5000})}, {"\x1b[C", Bios({0x4D00})},
        {"\x1bOD", Bios({0x4B00})}, {"\x1b[1;2A", Bios({0x4800})}, {"\x1b[1;5D", Bios({0x7300})},
        {"\x1b[1;5C", Bios({0x7400})}, {"\x1b[1;3A", {}}, {"\x1bO5A", Bios({0x8D00})},
        // Home and End in every spelling, the editing keys.
        {"\x1b[H", Bios({0x4700})}, {"\x1bOH", Bios({0x4700})}, {"\x1b[1~", Bios({0x4700})},
        {"\x1b[7~", Bios({0x4700})}, {"\x1b[F", Bios({0x4F00})}, {"\x1b[4~", Bios({0x4F00})},
        {"\x1b[8~", Bios({0x4F00})}, {"\x1b[2~", Bios({0x5200})}, {"\x1b[3~", Bios({0x5300})},
        {"\x1b[5~", Bios({0x4900})}, {"\x1b[6~", Bios({0x5100})}, {"\x1b[1;5H", Bios({0x7700})},
        // Function keys: xterm, VT220, the Linux console.
        {"\x1bOP", Bios({0x3B00})}, {"\x1bOS", Bios({0x3E00})}, {"\x1b[15~", Bios({0x3F00})},
        {"\x1b[21~", Bios({0x4400})}, {"\x1b[24~", Bios({0x8600})}, {"\x1b[[A", Bios({0x3B00})},
        {"\x1b[[E", Bios({0x3F00})}, {"\x1b[Z", Bios({0x0F00})},
        // The keypad in application mode.
        {"\x1bOw", Bios({0x4737})}, {"\x1bOp", Bios({0x5230})}, {"\x1bOy", Bios({0x4939})},
        {"\x1bOM", Bios({0x1C0D})}, {"\x1bOk", Bios({0x4E2B})}, {"\x1bOm", Bios({0x4A2D})},
        // Swallowed whole: unknown sequences, Alt with a key, focus, paste marks, mouse reports.
        {"\x1b[99~", {}}, {"\x1b[3;5~", {}}, {"\x1bx", {}}, {"\x1b[I", {}}, {"\x1b[200~", {}},
        {"\x1b[<0;10;5M", {}}, {"\x1b[?1;2c", {}}, {"\x1bO", {}}, {"\x1b[1;5", {}},
        // Esc alone, twice, and before a key.
        {"\x1b", Bios({0x011B})}, {"\x1b\x1b", Bios({0x011B, 0x011B})},
        {"\x1b\x1b[A", Bios({0x011B, 0x4800})},
        // UTF-8 is swallowed by the character; plain bytes around it stay.
        {"a\xd0\x96" "b", Bios({0x1E61, 0x3062})}, {"\xe2\x82\xac", {}}, {"\xf0\x9f\x98\x80" "q", Bios({0x1071})},
        {"\xd0" "a", Bios({0x1E61})}, {"\x80\xff", {}},
        // A control byte inside a sequence ends it and counts.
        {"\x1b[1\r", Bios({0x1C0D})},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (unsigned char b : std::string(c.Bytes))
            shown += b >= 0x20 && b < 0x7F ? std::string(1, static_cast<char>(b)) : "\\x" + std::to_string(b);
        EXPECT_EQ(Decode(c.Bytes), c.Keys) << shown;
    }
}

// An arrow whose bytes come apart is still an arrow while each comes within
// the Esc delay; Esc itself becomes a key only when the delay is over.
TEST(KeyDecoder, TheEscDelayDecides)
{
    KeyDecoder decoder;
    std::vector<KeyAction> keys;
    decoder.Feed(0x1b, keys);
    EXPECT_TRUE(decoder.Waiting());
    EXPECT_TRUE(keys.empty());
    decoder.Feed('[', keys);
    EXPECT_TRUE(decoder.Waiting());
    decoder.Feed('B', keys);
    EXPECT_FALSE(decoder.Waiting());
    EXPECT_EQ(keys, Bios({0x5000}));
    keys.clear();
    decoder.Feed(0x1b, keys);
    decoder.Expire(keys);
    EXPECT_EQ(keys, Bios({0x011B}));
    EXPECT_FALSE(decoder.Waiting());
    keys.clear();
    decoder.Feed(0x1b, keys);
    decoder.Feed('[', keys);
    decoder.Expire(keys);  // cut short: dropped, and the next byte is itself
    decoder.Feed('A', keys);
    EXPECT_EQ(keys, Bios({0x1E41}));
}

TEST(KeyDecoder, EscDelayFromTheEnvironment)
{
    struct Case {
        const char* Value;
        int Ms;
    } cases[] = {{nullptr, 100}, {"", 100}, {"25", 25}, {"0", 0}, {"1000", 1000},
                 {"99999999999", 10000}, {"-5", 100}, {"12ms", 100}, {" 5", 100}};
    for (const Case& c : cases)
        EXPECT_EQ(EscDelayMsOf(c.Value), c.Ms) << (c.Value ? c.Value : "unset");
}

}  // namespace
