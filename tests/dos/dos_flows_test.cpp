// KALDRO.COM in DOSBox on four adapters: every kind of way through the
// launcher, each compared cell for cell with the same keys on the emulated PC,
// with the machine it gives back, the game's command tail and the memory it
// keeps. All DOSBox runs of the suite are made once, several at a time, the
// first time a test asks for them.
#include <algorithm>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "dos_flows.h"
#include "games_table.h"
#include "pc_test.h"

namespace {

// The rows of a screen that differ, as characters and attributes.
std::string Differences(const std::vector<uint8_t>& dos, const std::vector<uint8_t>& emulated)
{
    std::string out;
    int shown = 0;
    for (int row = 0; row < 25 && shown < 6; ++row) {
        std::string dosChars, emuChars, dosAttrs, emuAttrs;
        bool differs = false;
        for (int column = 0; column < 80; ++column) {
            size_t at = (row * 80 + column) * 2;
            differs |= dos[at] != emulated[at] || dos[at + 1] != emulated[at + 1];
            dosChars.push_back(static_cast<char>(dos[at]));
            emuChars.push_back(static_cast<char>(emulated[at]));
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", dos[at + 1]);
            dosAttrs += hex;
            std::snprintf(hex, sizeof hex, "%02X ", emulated[at + 1]);
            emuAttrs += hex;
        }
        if (!differs)
            continue;
        ++shown;
        out += "row " + std::to_string(row + 1) + "\n  DOSBox   |" + ToUtf8(dosChars) + "|\n  emulated |" +
               ToUtf8(emuChars) + "|\n  DOSBox   " + dosAttrs + "\n  emulated " + emuAttrs + "\n";
    }
    return out;
}

void ExpectSameScreen(const SavedScreen& dos, const SavedScreen& emulated, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(dos.Cells.size(), ScreenBytes) << "DOSBox saved no screen";
    EXPECT_TRUE(dos.Cells == emulated.Cells) << Differences(dos.Cells, emulated.Cells);
    EXPECT_EQ(dos.State.Mode, emulated.State.Mode);
    EXPECT_EQ(dos.State.CursorColumn, emulated.State.CursorColumn);
    EXPECT_EQ(dos.State.CursorRow, emulated.State.CursorRow);
    EXPECT_EQ(dos.State.CursorStart, emulated.State.CursorStart);
    EXPECT_EQ(dos.State.CursorEnd, emulated.State.CursorEnd);
}

std::string RowOf(const std::vector<uint8_t>& cells, int row)  // 1-based
{
    std::string chars;
    for (int column = 0; column < 80; ++column)
        chars.push_back(static_cast<char>(cells[((row - 1) * 80 + column) * 2]));
    return chars;
}

uint8_t AttrOf(const std::vector<uint8_t>& cells, int column, int row)
{
    return cells[((row - 1) * 80 + column - 1) * 2 + 1];
}

bool Monochrome(const DosAdapter& adapter)
{
    return adapter.Emulated == Adapter::Mda;
}

bool HasCharacterGenerator(const DosAdapter& adapter)
{
    return adapter.Emulated == Adapter::Vga || adapter.Emulated == Adapter::Ega;
}

// The BIOS's rows less one (40:84h) for 25 rows. An EGA's or VGA's BIOS keeps
// the byte; a CGA's or MDA's has none, and DOSBox-X leaves it 0 there as
// those BIOSes do (DOSBox sets it everywhere): what the start screen shows.
uint8_t RowsLessOne(const DosRunOutcome& dos)
{
    return dos.Start.State.Rows == 0 ? 0 : 24;
}

}  // namespace

class DosFlowTest : public ::testing::TestWithParam<FlowCase> {
protected:
    void SetUp() override
    {
        const FlowRun& run = FlowRunOf(GetParam());
        if (!run.Dos.Error.empty())
            FAIL() << run.Dos.Error << " (in " << run.Dos.Folder << ")";
    }
    const DosAdapter& TheAdapter() const { return Adapters()[GetParam().AdapterIndex]; }
    const Flow& TheFlow() const { return Flows()[GetParam().FlowIndex]; }
    const DosRunOutcome& Dos() const { return FlowRunOf(GetParam()).Dos; }
    const EmulatedOutcome& Emulated() const { return FlowRunOf(GetParam()).Emulated; }
};

// Every mark and the screen after the launcher ended, as the emulated PC shows
// them: cells, mode, cursor; and the character generator's glyphs.
TEST_P(DosFlowTest, ScreensAreTheEmulatedPcs)
{
    ASSERT_EQ(Dos().Screens.size(), Emulated().Screens.size()) << "marks reached";
    for (const auto& [mark, screen] : Emulated().Screens)
        ExpectSameScreen(Dos().Screens.at(mark), screen, "mark " + std::to_string(mark));
    for (const auto& [mark, glyphs] : Emulated().Fonts) {
        SCOPED_TRACE("font at mark " + std::to_string(mark));
        ASSERT_EQ(Dos().Fonts.count(mark), 1u) << "DOSBox saved no font";
        const std::vector<uint8_t>& dos = Dos().Fonts.at(mark);
        int height = Emulated().FontHeights.at(mark);
        for (int glyph = 0; glyph < 256; ++glyph)
            for (int line = 0; line < height; ++line)
                ASSERT_EQ(dos[glyph * 32 + line], glyphs[glyph * 32 + line]) << "glyph " << glyph << " line " << line;
    }
    if (!HasCharacterGenerator(TheAdapter())) {
        EXPECT_TRUE(Dos().Fonts.empty()) << "a font read without a character generator";
    }
    ExpectSameScreen(Dos().Final, Emulated().Final, "after the launcher ended");
}

// The launcher ends by itself with exit code 0 in text mode with 25 rows, the
// screen above the cursor it started at given back, and the four vectors its
// run-time took over as they were before it started.
TEST_P(DosFlowTest, EndsWithTheMachineGivenBack)
{
    EXPECT_EQ(Dos().Number("exec_error"), 0u) << "KTEST could not run KALDRO.COM";
    EXPECT_EQ(Dos().Number("out_of_keys"), 0u) << "still waiting for a key after the script";
    EXPECT_EQ(Dos().Number("keys_left"), 0u);
    EXPECT_EQ(Dos().Number("exit"), 0x0000u) << "termination type (high byte) and exit code";
    for (const char* vector : {"00", "1B", "23", "24"}) {
        std::string name = std::string("vector_") + vector;
        EXPECT_EQ(Dos().Result.at(name + "_after"), Dos().Result.at(name + "_before")) << "vector " << vector << "h";
    }
    uint8_t textMode = Monochrome(TheAdapter()) ? 7 : 3;
    for (const auto& [mark, screen] : Dos().Screens) {
        EXPECT_EQ(screen.State.Mode, textMode) << "mark " << mark;
        EXPECT_EQ(screen.State.Rows, RowsLessOne(Dos())) << "mark " << mark << ": rows less one (40:84h)";
    }
    const SavedScreen& start = Dos().Start;
    const SavedScreen& final = Dos().Final;
    ASSERT_EQ(final.Cells.size(), ScreenBytes);
    // The launcher writes from the cursor it found, or from row 25 when that
    // was below the 25 rows it shows; what it writes past row 25 scrolls.
    int startRow = std::min(start.State.CursorRow + 1, 25);
    int lines = TheFlow().Ends == Ending::Farewell ? 2 : TheFlow().Ends == Ending::Refused ? 1 : 0;
    int scrolled = std::max(0, startRow + lines - 25);
    for (int row = 1; row + scrolled < startRow; ++row)
        EXPECT_EQ(RowOf(final.Cells, row), RowOf(start.Cells, row + scrolled)) << "row " << row;
    EXPECT_EQ(final.State.Rows, RowsLessOne(Dos())) << "rows after the launcher";
    switch (TheFlow().Ends) {
    case Ending::Farewell: {
        int farewellRow = startRow + 1 - scrolled;
        std::string line = RowOf(final.Cells, farewellRow);
        EXPECT_EQ(line.find("Thank you for using KALDRO by The Zorvathel"), 19u) << line;
        EXPECT_EQ(AttrOf(final.Cells, 20, farewellRow), 0x0E);
        EXPECT_EQ(final.State.CursorRow + 1, farewellRow + 1);
        break;
    }
    case Ending::Refused: {
        std::string line = " Error executing " + TheFlow().Runs;
        EXPECT_EQ(RowOf(final.Cells, startRow - scrolled).substr(0, line.size()), line);
        EXPECT_EQ(AttrOf(final.Cells, 2, startRow - scrolled), 0x07);
        EXPECT_EQ(final.State.CursorRow + 1, startRow + 1 - scrolled);
        break;
    }
    case Ending::Game:
        EXPECT_TRUE(final.Cells == start.Cells) << "the screen as the launcher found it\n"
                                                << Differences(final.Cells, start.Cells);
        break;
    }
}

// What the launcher's info block and painted stack say after the run.
TEST_P(DosFlowTest, StackAndHeapWithinTheirLimits)
{
    ASSERT_EQ(Dos().Result.at("magic"), HexText("KLDR")) << "no info block at the PSP KTEST noted";
    // All of it would be an overflow, or a stack that is not the launcher's any more.
    EXPECT_LT(Dos().Number("stack_used"), 1024u);
    EXPECT_GT(Dos().Number("stack_used"), 0u);
    // The figures of each flow, in the test's output and its XML report.
    std::printf("stack high-water mark %u bytes, heap high-water mark %u of %u bytes\n",
                Dos().Number("stack_used"), Dos().Number("heap_high_water"), Dos().Number("heap_arena"));
    RecordProperty("stack_used", static_cast<int>(Dos().Number("stack_used")));
    RecordProperty("heap_high_water", static_cast<int>(Dos().Number("heap_high_water")));
}

// The game as DOS started it: its name, the exact command tail and the FCBs
// parsed from it, and the machine as the launcher found it: the normal
// cursor, blinking on, the adapter's own font and 25 rows.
TEST_P(DosFlowTest, GameStartsWithItsTailOnAMachineGivenBack)
{
    const Flow& flow = TheFlow();
    const auto& game = Dos().Game;
    if (flow.Ends != Ending::Game) {
        EXPECT_TRUE(game.empty()) << "a game ran: " << game.at("name");
        return;
    }
    ASSERT_FALSE(game.empty()) << "no game ran";
    EXPECT_EQ(game.at("name"), "C:\\" + flow.Runs);
    EXPECT_EQ(Dos().GameNumber("tail_length"), flow.Tail.size());
    EXPECT_EQ(game.at("tail"), HexText(flow.Tail)) << flow.Tail;
    ASSERT_EQ(Emulated().Executions.size(), 1u);
    const ExecRequest& exec = Emulated().Executions[0];
    std::vector<uint8_t> fcb1 = HexBytes(game.at("fcb1")), fcb2 = HexBytes(game.at("fcb2"));
    EXPECT_EQ(std::vector<uint8_t>(fcb1.begin(), fcb1.begin() + 12), std::vector<uint8_t>(exec.Fcb1.begin(), exec.Fcb1.begin() + 12));
    EXPECT_EQ(std::vector<uint8_t>(fcb2.begin(), fcb2.begin() + 12), std::vector<uint8_t>(exec.Fcb2.begin(), exec.Fcb2.begin() + 12));

    const DosAdapter& adapter = TheAdapter();
    EXPECT_EQ(Dos().GameNumber("mode"), Dos().Start.State.Mode);
    EXPECT_EQ(Dos().GameNumber("cursor"), Monochrome(adapter) ? 0x0C0Du : 0x0607u) << "the normal cursor";
    EXPECT_EQ(Dos().GameNumber("rows"), RowsLessOne(Dos())) << "rows less one";
    EXPECT_EQ(game.at("font"), HasCharacterGenerator(adapter) ? "rom" : "none");
    // Blinking: a VGA's attribute controller can be read back, a CGA's and an
    // MDA's mode register has its BIOS copy at 40:65h; an EGA keeps neither.
    if (adapter.Emulated == Adapter::Vga) {
        EXPECT_TRUE(Dos().GameNumber("attr_mode") & 0x08) << "blinking";
    } else if (adapter.Emulated != Adapter::Ega) {
        EXPECT_TRUE(Dos().GameNumber("mode_control") & 0x20) << "blinking";
    }
}

INSTANTIATE_TEST_SUITE_P(Dos, DosFlowTest, ::testing::ValuesIn(FlowCases()),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return CaseName(info.param); });

class DosAdapterTest : public ::testing::TestWithParam<int> {
protected:
    const DosAdapter& TheAdapter() const { return Adapters()[GetParam()]; }
};

// The colour scheme follows the adapter, read off the main menu and the Spear
// Of Destiny level dialog: buttons, the current button, the window's interior
// and hints, the title, and shadows only with an EGA or VGA.
TEST_P(DosAdapterTest, ColourSchemeAndShadows)
{
    if (FlowIndexOf("SpearLevel21") < 0)
        GTEST_SKIP() << "the test table has no Spear Of Destiny";
    const FlowRun& run = FlowRunOf(FlowCase{GetParam(), FlowIndexOf("SpearLevel21")});
    ASSERT_TRUE(run.Dos.Error.empty()) << run.Dos.Error;
    ASSERT_EQ(run.Dos.Screens.size(), 2u);
    const auto& start = run.Dos.Start.Cells;
    const auto& menu = run.Dos.Screens.at(1).Cells;
    const auto& dialog = run.Dos.Screens.at(2).Cells;
    bool egaOrVga = HasCharacterGenerator(TheAdapter());
    int first = MainMenuButtonRows()[0], second = MainMenuButtonRows()[1];
    EXPECT_EQ(AttrOf(menu, 11, second), egaOrVga ? 0x70 : 0x20);  // a button
    EXPECT_EQ(AttrOf(menu, 11, first), egaOrVga ? 0xF1 : 0x2F);   // the current button
    EXPECT_EQ(AttrOf(menu, 40, 21), egaOrVga ? 0x9F : 0x7F);      // the interior
    EXPECT_EQ(AttrOf(menu, 42, first), egaOrVga ? 0x9E : 0x7E);   // the current button's hint
    EXPECT_EQ(AttrOf(menu, 38, first), egaOrVga ? 0x90 : 0x70);   // its shadow
    EXPECT_EQ(AttrOf(menu, 31, 2), 0x1E);                         // the title
    for (int row = MainMenuTitleRow() + 1; row <= 25; ++row)
        EXPECT_EQ(AttrOf(menu, 4, row), AttrOf(start, 4, row)) << "the main menu casts no shadow, row " << row;
    EXPECT_EQ(AttrOf(dialog, 14, 12), egaOrVga ? 0x88 : AttrOf(start, 14, 12)) << "the dialog's shadow";
    EXPECT_EQ(run.Dos.Screens.at(1).State.Mode, Monochrome(TheAdapter()) ? 7 : 3);
}

// What a game loses to the launcher, measured as a user would: the
// stand-in's largest free block alone, less the same under the launcher. Of
// it, the environment block is the environment's cost, which DOSBox sizes to
// the strings and DOSBox-X makes 1,152 bytes whatever they take; the rest,
// the launcher's own part (its program segment prefix, the resident code
// and data, the room for the live stack, two memory control blocks), is the
// same with an environment of 1 KB more, and at most 3 KB. On the first
// adapter also with that long environment.
TEST_P(DosAdapterTest, ResidentWhileAGameRuns)
{
    if (FlowIndexOf("Prince") < 0)
        GTEST_SKIP() << "the test table has no Prince Of Persia";
    GameMemory memory =
        MemoryTheGameLoses(AloneRunOf(GetParam()), FlowRunOf(FlowCase{GetParam(), FlowIndexOf("Prince")}).Dos);
    ASSERT_EQ(memory.Error, "");
    EXPECT_LE(memory.Own, 3072u) << "lost " << memory.Lost << ", of it the environment " << memory.Environment;
    EXPECT_GT(memory.Environment, 0u);
    if (GetParam() != 0)
        return;
    GameMemory longer = MemoryTheGameLoses(LongEnvironmentRunOf(false), LongEnvironmentRunOf(true));
    ASSERT_EQ(longer.Error, "");
    EXPECT_GE(LongEnvironmentRunOf(true).GameNumber("parent_environment_used"),
              static_cast<uint32_t>(LongEnvironmentBytes)) << "the long environment's strings";
    EXPECT_EQ(longer.Own, memory.Own) << "lost " << longer.Lost << ", of it the environment " << longer.Environment;
}

// The menus of fifty games and of twenty choices as DOS shows them: at each
// mark the current button's caption and the marks that say more lie above
// (1Eh) or below (1Fh), "▲ caption ▼".
TEST_P(DosAdapterTest, ScrollingMenusShowTheCurrentButtonAndTheMarks)
{
    const FlowRun& run = FlowRunOf(FlowCase{GetParam(), FlowIndexOf("FiftyGamesScrolled")});
    ASSERT_TRUE(run.Dos.Error.empty()) << run.Dos.Error;
    auto view = [](const std::vector<uint8_t>& cells) {
        std::string up, down, current = "none";
        for (int row = 4; row <= 24; ++row) {
            std::string line = RowOf(cells, row);
            if (line.find('\x1E') != std::string::npos)
                up = "▲ ";
            if (line.find('\x1F') != std::string::npos)
                down = " ▼";
            size_t from = line.find('\x10'), to = line.find('\x11');
            if (from != std::string::npos && to != std::string::npos && from < to) {
                std::string caption = line.substr(from + 1, to - from - 1);
                size_t first = caption.find_first_not_of(' '), last = caption.find_last_not_of(' ');
                current = ToUtf8(caption.substr(first, last - first + 1));
            }
        }
        return up + current + down;
    };
    const char* expected[] = {
        "Игра номер 1 ▼",
        "▲ Игра номер 8 ▼",
        "▲ Игра номер 16 ▼",   // a page down and Down
        "▲ Quit ▼",            // End: Quit, the list as it was
        "▲ Игра номер 44 ▼",   // a page up from Quit
        "Игра номер 1 ▼",      // Home
        "Quit ▼",              // Up from the first: round to Quit
        "▲ Игра номер 48",     // Up three times: 50, 49, 48
        "Episode 1 ▼",         // its submenu of twenty
        "▲ Episode 8 ▼",
        "▲ Quit ▼",
        "▲ Episode 19",        // Up twice from Quit
    };
    ASSERT_GE(run.Dos.Screens.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k)
        EXPECT_EQ(view(run.Dos.Screens.at(static_cast<int>(k) + 1).Cells), expected[k]) << "mark " << k + 1;
}

INSTANTIATE_TEST_SUITE_P(Dos, DosAdapterTest, ::testing::Range(0, static_cast<int>(Adapters().size())),
                         [](const ::testing::TestParamInfo<int>& info) { return Adapters()[info.param].Name; });
