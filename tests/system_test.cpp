// The run-time: texts, the heap and the fatal error line.
#include <string>
#include "pc_test.h"
#include "system/runtime.h"

static std::string Bytes(TextRef t)
{
    // The length is passed explicitly, so a zero byte inside the text would not cut it short.
    return std::string(reinterpret_cast<const char*>(t.Chars), t.Len);
}

TEST(Text, LiteralsBecomeMikBytesWhileCompiling)
{
    // The Cyrillic row checks both ends of each alphabet: capitals run from 0x80 to 0x9F and small
    // letters from 0xA0 to 0xBF.
    struct Case {
        TextRef Text;
        std::string Mik;
    } cases[] = {
        {"ZULBRAN"_mik, "ZULBRAN"},
        {"Аа Яя"_mik, "\x80\xA0 \x9F\xBF"},
        {" Главно меню "_mik, " \x83\xAB\xA0\xA2\xAD\xAE \xAC\xA5\xAD\xBE "},
        {"╔═╗║╚╝"_mik, "\xC9\xCD\xD7\xC7\xC8\xD8"},
        {"┌─┐│└┘"_mik, "\xDA\xC4\xCF\xD3\xC0\xD9"},
        {"►◄▄▀█"_mik, "\x10\x11\xDC\xDF\xDB"},
        {"\r\n"_mik, "\r\n"},
        {""_mik, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.Text), c.Mik) << MikToUtf8(c.Text);
}

TEST(Text, JoiningStopsAt255)
{
    // One 'x' and 127 pairs make 1 + 254 = 255 bytes, so the text fills exactly on a whole pair,
    // with 'a' at 253 and 'b' at 254. The other 173 appends must change nothing.
    Text t{};
    Append(t, "x"_mik);
    for (int i = 0; i < 300; ++i)
        Append(t, "ab"_mik);
    EXPECT_EQ(t.Len, 255);
    EXPECT_EQ(t.Chars[253], 'a');
    EXPECT_EQ(t.Chars[254], 'b');
    Text full = t;
    Append(full, "zz"_mik);
    EXPECT_EQ(full.Len, 255);
    AppendChar(full, 'q');
    EXPECT_EQ(full.Chars[254], 'b');
}

TEST(Text, ASmallerBufferStopsAtItsOwnRoom)
{
    // The byte behind the buffer shows an overrun: it must still hold 0xEE after every append.
    struct Guarded {
        TextBuf<4> Buffer;
        uint8_t After;
    } g{};
    g.After = 0xEE;
    Append(g.Buffer, "ab"_mik);
    // Only two places are left, so 345 loses its last digit instead of being refused whole.
    AppendNumber(g.Buffer, 345);
    EXPECT_EQ(Bytes(g.Buffer), "ab34");
    AppendChar(g.Buffer, 'q');
    Append(g.Buffer, "zz"_mik);
    EXPECT_EQ(Bytes(g.Buffer), "ab34");
    EXPECT_EQ(g.After, 0xEE);
}

TEST(Text, WritableLiteralsAreConvertedWhileCompiling)
{
    // The size counts MIK bytes, not UTF-8 ones: each Cyrillic letter takes one, so this text
    // needs five. With constinit the build fails if the conversion would have to run at start-up.
    static constinit TextBuf<5> title = MikBuffer<" Яя 1">();
    EXPECT_EQ(Bytes(title), " \x9F\xBF 1");
    title.Chars[title.Len - 1] = '2';
    EXPECT_EQ(Bytes(title), " \x9F\xBF 2");
}

TEST(Text, NumbersAreDecimalWithoutPadding)
{
    struct Case {
        uint16_t Number;
        std::string Text;
    } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {59, "59"}, {65535, "65535"}};
    for (const Case& c : cases) {
        Text number{};
        AppendNumber(number, c.Number);
        EXPECT_EQ(Bytes(number), c.Text);
    }
    Text tail{};
    Append(tail, " /TEDLEVEL "_mik);
    AppendNumber(tail, 7);
    EXPECT_EQ(Bytes(tail), " /TEDLEVEL 7");
}

TEST(Text, SameTextComparesLengthAndBytes)
{
    // This space is built at run time, so it matches the literal by content and not by address.
    Text space{};
    AppendChar(space, ' ');
    EXPECT_TRUE(SameText(" "_mik, space));
    EXPECT_FALSE(SameText(" "_mik, "  "_mik));
    EXPECT_FALSE(SameText("ab"_mik, "ac"_mik));
}

class HeapTest : public PcTest {};

TEST_F(HeapTest, FreedBlocksAreReusedAndMerged)
{
    void* a = HeapAlloc(10);
    void* b = HeapAlloc(100);
    void* c = HeapAlloc(30);
    // Sizes are rounded up to multiples of 8: 10 takes 16, 100 takes 104 and 30 takes 32.
    EXPECT_EQ(HeapUsed(), 16 + 104 + 32);
    HeapFree(a, 10);
    HeapFree(b, 100);
    // a and b merged into one free block of 120 bytes in front of c.
    void* d = HeapAlloc(120);
    EXPECT_EQ(d, a);
    HeapFree(d, 120);
    HeapFree(c, 30);
    EXPECT_EQ(HeapUsed(), 0);
    // Everything went back: a block as large as the arena fits again.
    void* all = HeapAlloc(HeapSize);
    // The first block began at the arena's start, so an allocation of the whole arena must return
    // the same address.
    EXPECT_EQ(all, a);
    EXPECT_EQ(HeapHighWater(), HeapSize);
}

TEST_F(HeapTest, FreeingOutOfOrderGivesTheTopBack)
{
    void* blocks[4];
    for (auto& b : blocks)
        b = HeapAlloc(64);
    HeapFree(blocks[2], 64);
    HeapFree(blocks[3], 64);  // merges with blocks[2] and returns both to the top
    // The lower pair goes back lowest first, so the space below the top becomes whole only with
    // the last call.
    HeapFree(blocks[0], 64);
    HeapFree(blocks[1], 64);
    EXPECT_EQ(HeapUsed(), 0);
    EXPECT_EQ(HeapAlloc(HeapSize), blocks[0]);
}

TEST_F(HeapTest, HighWaterMarkRemembersThePeak)
{
    void* a = HeapAlloc(1000);
    HeapFree(a, 1000);
    // A smaller allocation after the peak must leave the mark at 1000.
    HeapAlloc(8);
    EXPECT_EQ(HeapHighWater(), 1000);
    EXPECT_EQ(HeapUsed(), 8);
}

TEST_F(HeapTest, ExhaustionEndsWithRunError203)
{
    // This leaves 16 bytes, and a request for 17 needs 24 after rounding.
    HeapAlloc(HeapSize - 16);
    int code = ExitCodeOf([] { HeapAlloc(17); });
    EXPECT_EQ(code, 203);
    EXPECT_EQ(pc.ExitCode, 203);
    // Only the start of the line is compared, because the address after it depends on the run.
    EXPECT_EQ(pc.Stdout.rfind("Runtime error 203 at ", 0), 0u) << pc.Stdout;
}

TEST_F(HeapTest, RunErrorLineFormat)
{
    // The line is built in place: an earlier error's digits must not show.
    StandardOutput = WriteDosHandle;
    EXPECT_EQ(ExitCodeOf([] { RunError(214); }), 214);
    EXPECT_EQ(pc.Stdout.substr(0, 21), "Runtime error 214 at ");
    pc.Stdout.clear();
    int code = ExitCodeOf([] { RunError(7); });
    EXPECT_EQ(code, 7);
    // "Runtime error 007 at SSSS:OOOO." and a line end.
    const std::string& out = pc.Stdout;
    ASSERT_EQ(out.size(), std::string("Runtime error 007 at 0000:0000.\r\n").size()) << out;
    EXPECT_EQ(out.substr(0, 21), "Runtime error 007 at ");
    // These positions are the four segment and four offset digits, which must be upper-case hex;
    // 25 is the colon between them. The cast keeps a negative char out of isxdigit, where it would
    // be undefined.
    for (int i : {21, 22, 23, 24, 26, 27, 28, 29})
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(out[i])) && !std::islower(out[i])) << out;
    EXPECT_EQ(out.substr(25, 1), ":");
    EXPECT_EQ(out.substr(30), ".\r\n");
}
