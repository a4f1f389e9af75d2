// What the launcher does to the machine that no screen shows: the registers
// of its BIOS and DOS calls, the keyboard command at start-up, the order of
// the font and the first drawing, the retrace wait of every video access on a
// CGA, the flushes around "any key", the level dialog's key filter, and the
// attribute left for what follows the launcher.
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "launcher_test.h"
#include "screen/console.h"

namespace {

using Keys = std::vector<uint16_t>;

class LauncherPins : public LauncherTest {
protected:
    // What the launcher left at each wait for keys.
    struct Wait {
        std::vector<uint8_t> Screen;
        KeyFilterProc Filter;
    };
    std::vector<Wait> Waits;
    size_t KeysLeftAtExecution = 0;  // in the BIOS buffer and not yet delivered

    // Runs the launcher with every event recorded; each burst of keys is typed
    // at once when the launcher waits. Returns the exit code, or -2 when it
    // still waited after the last burst.
    int RunBursts(const std::vector<Keys>& bursts, Adapter adapter = Adapter::Vga)
    {
        pc = EmulatedPc(adapter);
        pc.DosFolder = Folder;
        Waits.clear();
        size_t next = 0;
        pc.WaitForInput = [this, &bursts, &next] {
            Waits.push_back(Wait{pc.ScreenCells(), KeyFilter});
            if (next == bursts.size())
                throw OutOfKeys{};
            for (uint16_t key : bursts[next])
                pc.TypeKey(key);
            ++next;
            return true;
        };
        pc.OnExecute = [this](const ExecRequest&) -> uint16_t {
            KeysLeftAtExecution = static_cast<size_t>(pc.BufferedKeys()) + pc.Typed.size();
            return 0;
        };
        int code = -2;
        try {
            code = ExitCodeOf([] { LauncherMain(); });
        } catch (const OutOfKeys&) {
        }
        pc.WaitForInput = nullptr;
        pc.OnExecute = nullptr;
        return code;
    }

    std::vector<EmulatedPc::InterruptCall> CallsTo(uint8_t vector, uint16_t ax) const
    {
        std::vector<EmulatedPc::InterruptCall> calls;
        for (const auto& call : pc.Calls)
            if (call.Vector == vector && call.In.AX == ax)
                calls.push_back(call);
        return calls;
    }
};

TEST_F(LauncherPins, StartUpSendsTheFastestTypematicRateAndLoadsTheFontBeforeDrawing)
{
    ASSERT_EQ(RunBursts({}), -2);
    EXPECT_EQ(pc.KbdReceived, (std::vector<uint8_t>{0xF3, 0x00}));
    size_t fontLoad = pc.Events.size(), firstDrawn = pc.Events.size();
    for (size_t i = 0; i < pc.Events.size(); ++i) {
        const PcEvent& e = pc.Events[i];
        if (e.Kind == EventKind::Interrupt && e.Address == 0x10 && e.Value == 0x1110 && fontLoad == pc.Events.size())
            fontLoad = i;
        if (e.Kind == EventKind::VideoWrite && firstDrawn == pc.Events.size())
            firstDrawn = i;
    }
    ASSERT_LT(fontLoad, pc.Events.size());
    EXPECT_LT(fontLoad, firstDrawn);
    auto loads = CallsTo(0x10, 0x1110);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].In.BH, 16);  // bytes per glyph
    EXPECT_EQ(loads[0].In.BL, 0);   // font block 0
    EXPECT_EQ(loads[0].In.CX, 256);
    EXPECT_EQ(loads[0].In.DX, 0);
}

// The three probes with the registers each service reads; a VGA answers the
// first, an EGA only the third. Each time the adapter is looked at, the probes
// go in this order and stop at the first answer (how often it is looked at is
// free: what the user sees of the answer, the colours and the font, is pinned
// by the flows).
TEST_F(LauncherPins, AdapterProbesAskWithTheirRegisters)
{
    struct Probe {
        uint16_t AX, BX, CX;
        bool operator==(const Probe&) const = default;
    };
    const Probe all[] = {{0x1C00, 0x0000, 0x0007}, {0x1200, 0x0032, 0x0000}, {0x1200, 0x0010, 0xFFFF}};
    for (Adapter adapter : {Adapter::Vga, Adapter::Ega, Adapter::Cga}) {
        SCOPED_TRACE(static_cast<int>(adapter));
        ASSERT_EQ(RunBursts({}, adapter), -2);
        std::vector<Probe> asked;
        for (const auto& call : pc.Calls)
            if (call.Vector == 0x10 && (call.In.AX == 0x1C00 || call.In.AH == 0x12))
                asked.push_back(Probe{call.In.AX, call.In.BX, call.In.CX});
        size_t count = adapter == Adapter::Vga ? 1 : 3;
        ASSERT_FALSE(asked.empty());
        ASSERT_EQ(asked.size() % count, 0u);
        for (size_t at = 0; at < asked.size(); at += count)
            EXPECT_EQ(std::vector<Probe>(asked.begin() + at, asked.begin() + at + count),
                      std::vector<Probe>(all, all + count)) << "round from probe " << at;
    }
}

TEST_F(LauncherPins, TheTailIsParsedIntoBothFcbsSkippingSeparators)
{
    const Keys wing = ChooseGame("Wing Commander 1-2"), wing1 = ChooseIn("Wing Commander 1-2", "Wing Commander 1");
    if (LeftOut(wing + wing1, "Wing Commander 1"))
        GTEST_SKIP();
    ASSERT_EQ(RunBursts({wing, wing1}), 0);
    auto parses = CallsTo(0x21, 0x2901);
    ASSERT_EQ(parses.size(), 2u);
    ASSERT_EQ(CallsTo(0x21, 0x4B00).size(), 1u);
    EXPECT_NE(std::make_pair(parses[0].In.ES, parses[0].In.DI), std::make_pair(parses[1].In.ES, parses[1].In.DI));
}

// On a CGA every access to video memory, the console's writes and scrolls
// included, comes after a retrace and with interrupts off; elsewhere none waits.
TEST_F(LauncherPins, OnACgaEveryVideoAccessWaitsForTheRetrace)
{
    const Keys keen = ChooseGame("Commander Keen 4-6"), keen5 = ChooseIn("Commander Keen 4-6", "Commander Keen 5");
    if (LeftOut(keen + keen5, "Keen 5's level dialog"))
        GTEST_SKIP();
    for (Adapter adapter : {Adapter::Cga, Adapter::Vga}) {
        SCOPED_TRACE(static_cast<int>(adapter));
        ASSERT_EQ(RunBursts({keen, keen5, Digits("7")}, adapter), -2);
        int accesses = 0, waited = 0, statusReads = 0;
        bool retraceSeen = false;
        for (const PcEvent& e : pc.Events) {
            if (e.Kind == EventKind::PortIn && e.Address == 0x3DA) {
                ++statusReads;
                retraceSeen = retraceSeen || (e.Value & 0x09);
            }
            if (e.Kind == EventKind::VideoWrite || e.Kind == EventKind::VideoRead) {
                // The console's start-up reads the cursor cell's attribute
                // before the adapter is known.
                if (accesses++ == 0 && e.Kind == EventKind::VideoRead)
                    continue;
                if (retraceSeen && !e.InterruptsOn)
                    ++waited;
                else if (adapter == Adapter::Cga)
                    ADD_FAILURE() << "access " << accesses << " at " << std::hex << e.Address;
                retraceSeen = false;
            }
        }
        ASSERT_GT(accesses, 1000);
        EXPECT_EQ(waited, adapter == Adapter::Cga ? accesses - 1 : 0);
        if (adapter != Adapter::Cga) {
            EXPECT_EQ(statusReads, 0);
        }
    }
}

// "Any key" in the Prince key list and the Doom note: what was typed before
// the window is not taken for it, and what came with the key does not reach
// the game.
TEST_F(LauncherPins, AnyKeyWaitsFlushBeforeAndAfter)
{
    struct Case {
        const char* Name;
        Keys Prefix;  // one key a wait, up to the one that opens the window
        int Row, Left, Right;  // where the window's title shows
        std::string Title;
    } cases[] = {{"Prince", DownsToGame("Prince Of Persia 1"), 6, 33, 50, " PRINCE OF PERSIA "},
                 {"Doom", KeysTo({"Doom 1-2", "Doom 2"}) + Digits("32"), 10, 38, 43, " DOOM "}};
    for (const Case& c : cases) {
        if (LeftOut(c.Prefix, c.Name))
            continue;
        SCOPED_TRACE(c.Name);
        std::vector<Keys> bursts;
        for (uint16_t key : c.Prefix)
            bursts.push_back({key});
        bursts.push_back({Key::Enter, Key::Char('x')});  // the 'x' is typed ahead of the window
        bursts.push_back({Key::Char('y'), Key::Char('z'), Key::Space});
        KeysLeftAtExecution = 99;
        ASSERT_EQ(RunBursts(bursts), 0);
        ASSERT_EQ(Waits.size(), bursts.size()) << "the key typed ahead ended the wait";
        EXPECT_EQ(TextIn(Waits.back().Screen, c.Row, c.Left, c.Right), c.Title);
        EXPECT_EQ(KeysLeftAtExecution, 0u);
    }
}

TEST_F(LauncherPins, TheLevelDialogTakesItsKeyFilterAway)
{
    // Keen 4's dialog left with Esc, then with Cancel: back in the submenu.
    const Keys keen4 = KeysTo({"Commander Keen 4-6", "Commander Keen 4"});
    if (LeftOut(keen4, "Keen 4's level dialog"))
        GTEST_SKIP();
    for (const Keys& leave : {Keys{Key::Esc}, Keys{Key::Right, Key::Enter}}) {
        std::vector<Keys> bursts;
        for (uint16_t key : keen4 + leave)
            bursts.push_back({key});
        ASSERT_EQ(RunBursts(bursts), -2);
        EXPECT_NE(Waits[Waits.size() - 1 - leave.size()].Filter, nullptr) << "the dialog's own filter";
        EXPECT_EQ(Waits.back().Filter, nullptr);
        EXPECT_EQ(TextIn(Waits.back().Screen, 8, 30, 49), " COMMANDER KEEN 4-6 ");
    }
}

// The console leaves attribute 7 for what follows, whatever it started in
// (here 1Bh, the cursor cell's).
TEST_F(LauncherPins, TheFarewellAndTheGameLeaveAttributeSeven)
{
    const Keys wing1 = KeysTo({"Wing Commander 1-2", "Wing Commander 1"});
    for (const Keys& keys : {Keys{Key::Esc}, ChooseGame("Quit"), wing1}) {
        if (LeftOut(keys, "Wing Commander 1"))
            continue;
        ASSERT_EQ(Run(keys), 0);
        EXPECT_EQ(ConsoleAttr, 7);
    }
}

}  // namespace
