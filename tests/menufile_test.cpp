// The menu file's parser on its own: good lines and what they fill, and a
// row for every fault a file can have, with its line and what is kept.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "games_table.h"
#include "launcher/menufile.h"

namespace {

std::string Str(TextRef t)
{
    return std::string(reinterpret_cast<const char*>(t.Chars), t.Len);
}

void Parse(const std::string& text, bool nativeRuns = true)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());  // the parser changes lines in place
    MenuParseStart(nativeRuns);
    MenuParseBytes(bytes.data(), static_cast<uint16_t>(bytes.size()));
    MenuParseEnd();
}

std::string Games(int count, const std::string& each = "")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[game]\ncaption = Game " + std::to_string(i) + "\nrun = G" + std::to_string(i) + ".EXE\n" + each;
    return text;
}

// One game with a line of its own in it, on line 4.
std::string GameWith(const std::string& line)
{
    return "[game]\ncaption = Duke\nrun = DUKE.EXE\n" + line + "\n";
}

struct FaultCase {
    const char* Name;
    std::string Text;
    bool NativeRuns;
    MenuFaultKind Kind;
    uint16_t Line;
    std::string Detail;
    int GamesKept;
    int Found = 1;  // all faults of the file, the first one above among them
};

TEST(MenuFile, EveryFaultIsToldWithItsLineAndTheGameIsLeftOut)
{
    const std::string good = Games(1);  // lines 1-3, kept after each fault below it
    const FaultCase cases[] = {
        {"unknown key", GameWith("colour = red") + good, true, FaultUnknownKey, 4, "colour", 1},
        {"key of another section", "[game]\ncaption = A\n[choice]\ncaption = B\nhint = x\nrun = B.EXE\n" + good, true,
         FaultUnknownKey, 5, "hint", 1},
        {"unknown section", "[games]\n" + good, true, FaultUnknownSection, 1, "games", 1},
        {"key before any section", "caption = A\n" + good, true, FaultNoSection, 1, "caption", 1},
        {"no equals sign", GameWith("tail") + good, true, FaultNoEquals, 4, "tail", 1},
        {"missing caption", "[game]\nrun = A.EXE\n" + good, true, FaultMissing, 1, "caption", 1},
        {"missing program", "[game]\ncaption = A\n" + good, true, FaultMissing, 1, "run", 1},
        {"unknown key and no program", "[game]\ncaption = A\ncolour = red\n" + good, true, FaultUnknownKey, 3,
         "colour", 1, 2},
        {"repeated key", GameWith("run = B.EXE") + good, true, FaultRepeated, 4, "run", 1},
        {"run and linux both", GameWith("linux = duke3d") + good, true, FaultRepeated, 4, "linux", 1},
        {"caption too long", "[game]\ncaption = A caption twenty-seven long\nrun = A.EXE\n" + good, true,
         FaultCaptionLong, 2, "caption", 1},
        {"quoted caption too long for the main menu", "[game]\ncaption = \"" + std::string(29, 'x') +
         "\"\nrun = A.EXE\n" + good, true, FaultCaptionLong, 1, "caption", 1},
        {"hint too long", GameWith("hint = " + std::string(35, 'h')) + good, true, FaultTooLong, 4, "hint", 1},
        {"empty level range", GameWith("levels = 5 3\ntail = %L") + good, true, FaultLevels, 4, "5 3", 1},
        {"levels over 99", GameWith("levels = 1 100\ntail = %L") + good, true, FaultLevels, 4, "1 100", 1},
        {"levels not numbers", GameWith("levels = one\ntail = %L") + good, true, FaultBadNumber, 4, "levels", 1},
        {"tail over 126 bytes", GameWith("tail = " + std::string(127, 't')) + good, true, FaultTailLong, 4, "tail", 1},
        {"tail over 126 bytes, %L in it", GameWith("levels = 1 9\ntail = %L" + std::string(125, 't')) + good, true,
         FaultTailLong, 5, "tail", 1},
        {"levels without %L", GameWith("levels = 1 9\ntail = -warp") + good, true, FaultNoLevelMark, 1, "tail", 1},
        {"%L without levels", GameWith("tail = -warp %L") + good, true, FaultMarkNoLevels, 1, "levels", 1},
        {"no DOS name on DOS", "[game]\ncaption = A\nrun = LONGNAME12.EXE\n" + good, false, FaultNotDosName, 3,
         "LONGNAME12.EXE", 1},
        {"a Linux program on DOS", "[game]\ncaption = A\nlinux = chocolate-doom\n" + good, false, FaultNative, 3,
         "chocolate-doom", 1},
        {"line too long", GameWith("hint = " + std::string(200, 'h')) + good, true, FaultLineLong, 4, "", 1},
        {"the longest line, CR LF after it", GameWith("hint = " + std::string(153, 'h') + "\r") + good, true,
         FaultTooLong, 4, "hint", 1},
        {"too many games", Games(51), true, FaultTooManyGames, 151, "", 50},
        {"too many choices", "[game]\ncaption = A\nrun = A.EXE\n" + std::string([] {
             std::string s;
             for (int i = 0; i < 21; ++i)
                 s += "[choice]\ncaption = C" + std::to_string(i) + "\n";
             return s;
         }()), true, FaultTooManyChoices, 44, "", 1},
        {"too many games and choices together", [] {
             std::string s;
             for (int g = 0; g < 8; ++g) {  // 8 games of 19 choices fill the 160 nodes, 59 lines each
                 s += "[game]\ncaption = G\n";
                 for (int c = 0; c < 19; ++c)
                     s += "[choice]\ncaption = C\nrun = C.EXE\n";
             }
             return s + "[game]\ncaption = L\nrun = L.EXE\n";
         }(), true, FaultTooMany, 473, "", 8},
        {"control byte", GameWith("hint = a\x01z") + good, true, FaultBadBytes, 4, "", 1},
        {"bad UTF-8 after UTF-8", GameWith("hint = Ниво\nnote = \xD0") + good, true, FaultBadBytes, 5, "", 1},
        {"a character the font lacks", GameWith("hint = snow \xE2\x98\x83") + good, true, FaultNoGlyph, 4, "U+2603",
         1},
        {"note lines apart", GameWith("note = a\nhint = b\nnote = c") + good, true, FaultNoteApart, 6, "note", 1},
        {"window over the title", "[game]\ncaption = A\nrun = A.EXE\nwindow = 20 2 39 11 6 9\n[choice]\ncaption = B\n" +
         good, true, FaultWindow, 4, "window", 1},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Parse(c.Text, c.NativeRuns);
        EXPECT_GE(MenuFaultCount, 1);
        if (MenuFaultCount == 0)
            continue;
        EXPECT_EQ(MenuFaults[0].Kind, c.Kind);
        EXPECT_EQ(MenuFaults[0].Line, c.Line);
        EXPECT_EQ(Str(MenuFaults[0].Detail), c.Detail);
        EXPECT_EQ(MenuGameCount, c.GamesKept);
        EXPECT_EQ(MenuFaultsFound, c.Found);
        for (uint8_t i = 0; i < MenuGameCount; ++i)
            EXPECT_NE(NodeText(MenuNodes[GameNode(i)], CaptionText).Len, 0);
    }
}

TEST(MenuFile, ParsingGoesOnToFindEveryFault)
{
    Parse(GameWith("colour = red\nsize = big") + "[game]\ncaption = A\n" + Games(2));
    ASSERT_EQ(MenuFaultsFound, 3);
    EXPECT_EQ(MenuFaults[0].Line, 4);
    EXPECT_EQ(MenuFaults[1].Line, 5);
    EXPECT_EQ(MenuFaults[2].Line, 6);  // the game without a program, at its section
    EXPECT_EQ(MenuGameCount, 2);
}

// On DOS a program's name must be one DOS takes: its signs, letters of
// either case, MIK letters, eight and three characters.
TEST(MenuFile, OnDosAProgramHasADosName)
{
    const struct {
        const char* Name;
        bool Taken;
    } cases[] = {
        {"duke3d.exe", true}, {"A~1.EXE", true}, {"!#$%&'()", true}, {"-@^_`{}~.COM", true},
        {"\x88\xA3\xB0\xA0.EXE", true}, {"GAME", true}, {"A+B.EXE", false}, {"A B.EXE", false},
        {"A.B.C", false}, {".EXE", false}, {"GAME.", false}, {"GAME.EXEC", false}, {"NINECHARS.EXE", false},
        {"A*.EXE", false}, {"A[1].EXE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Parse(std::string("[game]\ncaption = A\nrun = \"") + c.Name + "\"\n", false);
        EXPECT_EQ(MenuGameCount, c.Taken ? 1 : 0);
        if (!c.Taken) {
            ASSERT_GE(MenuFaultCount, 1);
            EXPECT_EQ(MenuFaults[0].Kind, FaultNotDosName);
            EXPECT_EQ(Str(MenuFaults[0].Detail), std::string(c.Name).substr(0, 16));
        }
    }
}

// The reader hands the file on in pieces that end anywhere, in a line or
// in its CR LF: the table and the faults are the same whatever their size.
TEST(MenuFile, PiecesOfAnySizeGiveTheSameTable)
{
    const std::string text = "\xEF\xBB\xBF; UTF-8\r\n[game]\r\ncaption = Игра ║\r\nrun = A.EXE\r\nhint = " +
                             std::string(170, 'h') + "\r\n\r\n[game]\r\ncaption = B\r\nrun = B.EXE\r\n"
                             "colour = red\r\n[game]\r\ncaption = C\r\nrun = C.EXE\r\ntail = x\r" +
                             std::string(150, ' ') + "\r\n[game]\ncaption = D\nrun = D.EXE\x1A[game]\n";
    auto table = [] {
        std::string t(reinterpret_cast<const char*>(MenuPool), MenuPoolUsed);
        for (uint8_t n = 0; n < NodeCount; ++n)
            t += std::string(reinterpret_cast<const char*>(&MenuNodes[n]), sizeof(MenuNode));
        for (uint8_t f = 0; f < MenuFaultCount; ++f)
            t += std::to_string(MenuFaults[f].Kind) + " " + std::to_string(MenuFaults[f].Line) + " " +
                 Str(MenuFaults[f].Detail) + "\n";
        return t;
    };
    Parse(text);
    ASSERT_EQ(MenuFaultsFound, 3);  // the long line, colour, the CR within a line
    EXPECT_EQ(MenuGameCount, 1);    // the last, its last line ended by the Ctrl-Z
    const std::string whole = table();
    for (size_t piece = 1; piece <= 200; ++piece) {
        SCOPED_TRACE(piece);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        MenuParseStart(true);
        for (size_t at = 0; at < bytes.size(); at += piece)
            MenuParseBytes(bytes.data() + at, static_cast<uint16_t>(std::min(piece, bytes.size() - at)));
        MenuParseEnd();
        ASSERT_EQ(table(), whole);
    }
}

TEST(MenuFile, ValuesCommentsAndLineEnds)
{
    Parse("; my games\r\n"
          "\r\n"
          "[Game]   ; a section's name is not looked at for case\r\n"
          "  Caption = Duke Nukem 3D   ; centred on the button\r\n"
          "run=DUKE3D.EXE\r\n"
          "tail = \" -map E%LL1 ; 100%%\" ; a quoted value keeps its spaces and signs\r\n"
          "levels = 1 4\r\n"
          "[game]\n"
          "caption = \" Left \"\n"
          "linux = chocolate-doom\n"
          "tail = -iwad freedoom2.wad -warp %L\n"
          "levels = 1 32\n");
    ASSERT_EQ(MenuFaultsFound, 0) << int(MenuFaults[0].Kind) << " line " << MenuFaults[0].Line;
    ASSERT_EQ(MenuGameCount, 2);
    const MenuNode& duke = MenuNodes[GameNode(0)];
    EXPECT_EQ(Str(NodeText(duke, CaptionText)), "       Duke Nukem 3D        ");
    EXPECT_EQ(Str(NodeText(duke, ProgramText)), "DUKE3D.EXE");
    EXPECT_EQ(Str(NodeText(duke, TailText)), " -map E%LL1 ; 100%%");
    EXPECT_EQ(duke.MinLevel, 1);
    EXPECT_EQ(duke.MaxLevel, 4);
    EXPECT_FALSE(duke.Native);
    const MenuNode& doom = MenuNodes[GameNode(1)];
    EXPECT_EQ(Str(NodeText(doom, CaptionText)), " Left ");
    EXPECT_TRUE(doom.Native);
}

TEST(MenuFile, Utf8AndMikGiveTheSameTexts)
{
    const std::string utf8 = "[game]\ncaption = Игра\nhint = Зарежда ниво ║\nrun = A.EXE\n";
    const std::string mik = "[game]\ncaption = \x88\xA3\xB0\xA0\nhint = \x87\xA0\xB0\xA5\xA6\xA4\xA0 \xAD\xA8\xA2\xAE \xC7\nrun = A.EXE\n";
    std::string shown[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "UTF-8" : "MIK");
        Parse(i == 0 ? "\xEF\xBB\xBF" + utf8 : mik);
        ASSERT_EQ(MenuFaultsFound, 0) << int(MenuFaults[0].Kind);
        ASSERT_EQ(MenuGameCount, 1);
        shown[i] = Str(NodeText(MenuNodes[0], CaptionText)) + Str(NodeText(MenuNodes[0], HintText));
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[1], "            \x88\xA3\xB0\xA0            \x87\xA0\xB0\xA5\xA6\xA4\xA0 \xAD\xA8\xA2\xAE \xC7");
}

TEST(MenuFile, TheBuiltInGamesAreSound)
{
    MenuParseStart(false);
    MenuParseBuiltIn();
    MenuParseEnd();
    EXPECT_EQ(MenuFaultsFound, 0) << int(MenuFaults[0].Kind) << " line " << MenuFaults[0].Line;
    EXPECT_EQ(MenuGameCount, TestGames.size());
    // Choices take what they do not say from above: the fourth Wolfenstein
    // episode runs WOLF6E.EXE with the game's levels, its own first number.
    if (GameIndex("Wolfenstein 3D") < 0)
        GTEST_SKIP() << "the test table has no Wolfenstein 3D";
    uint8_t wolf = GameNode(static_cast<uint8_t>(GameIndex("Wolfenstein 3D")));
    uint8_t episode = ChoiceNode(wolf, static_cast<uint8_t>(ChoiceIndex("Wolfenstein 3D", "A Dark Secret")));
    EXPECT_EQ(Str(NodeText(MenuNodes[ProgramFrom(episode)], ProgramText)), "WOLF6E.EXE");
    EXPECT_EQ(MenuNodes[LevelsFrom(episode)].MaxLevel, 10);
    EXPECT_EQ(FirstNumber(episode), 30);
    EXPECT_FALSE(MenuNodes[episode].Tests);
}

// The table the build made of the built-in text is what the parser makes of
// it now: every node and every byte of the pool, the parser's own section
// lines and key bits apart.
TEST(MenuFile, TheBuiltInTableIsTheParsedText)
{
    MenuParseStart(false);
    MenuParseBuiltIn();
    MenuParseEnd();
    ASSERT_EQ(MenuFaultsFound, 0);
    std::vector<MenuNode> parsed(MenuNodes, MenuNodes + NodeCount);
    for (MenuNode& node : parsed)
        node.Line = node.Set = 0;
    std::vector<uint8_t> pool(MenuPool, MenuPool + MenuPoolUsed);
    uint8_t games = MenuGameCount;

    std::fill(std::begin(MenuNodes), std::end(MenuNodes), MenuNode{});
    std::fill(std::begin(MenuPool), std::end(MenuPool), uint8_t{0xAA});
    MenuParseStart(false);
    MenuUseBuiltIn();
    MenuParseEnd();
    EXPECT_EQ(MenuFaultsFound, 0);
    EXPECT_EQ(MenuGameCount, games);
    ASSERT_EQ(NodeCount, parsed.size());
    for (size_t n = 0; n < parsed.size(); ++n)
        EXPECT_EQ(std::memcmp(&MenuNodes[n], &parsed[n], sizeof(MenuNode)), 0) << "node " << n;
    ASSERT_EQ(MenuPoolUsed, pool.size());
    EXPECT_EQ(std::vector<uint8_t>(MenuPool, MenuPool + MenuPoolUsed), pool);
}

}  // namespace
