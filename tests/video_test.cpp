// Adapter detection and direct video access.
#include "pc_test.h"
#include "screen/console.h"
#include "screen/video.h"

// The tests run the video routines on an emulated PC and check both the cells they leave and the
// hardware events they cause: interrupts, port reads and video accesses. Where the card or mode
// matters, a test picks it first and then calls Start, so that initialisation finds it. Tests that
// look at events or BIOS calls clear the record just before the action, because setting up and
// earlier actions leave entries in it too.
class VideoTest : public PcTest {
protected:
    // Kept apart from the fixture's own set-up so that a test can choose the card and mode
    // beforehand, and can initialise again for each row of a table.
    void Start()
    {
        ConsoleInit();
        VideoInit();
    }
};

TEST(MakeAttr, ComposesForegroundAndBackground)
{
    // The rows all fit Fg + Bg * 16 kept to one byte. For {7, 17} that is 7 + 272 = 279, which
    // wraps to 17h. The foreground is not cut to 4 bits: 142 (8Eh) brings its top bit along to
    // give 9Eh, and 31 on background 0 gives 1Fh.
    struct Case {
        uint8_t Fg, Bg, Attr;
    } cases[] = {{15, 1, 0x1F}, {14, 9, 0x9E}, {7, 17, 0x17}, {142, 1, 0x9E}, {31, 0, 0x1F}};
    for (const Case& c : cases)
        EXPECT_EQ(MakeAttr(c.Fg, c.Bg), c.Attr) << int(c.Fg) << "," << int(c.Bg);
}

TEST_F(VideoTest, VideoInitByModeAndAdapter)
{
    // Mode 7 selects segment B000h whatever the card, and the colour modes B800h. Snow checking
    // needs both a Cga and a colour mode, so a Cga in mode 7 goes without it.
    struct Case {
        Adapter Card;
        uint8_t Mode;
        uint16_t Seg;
        bool Snow;
    } cases[] = {
        {Adapter::Vga, 7, 0xB000, false}, {Adapter::Ega, 7, 0xB000, false},
        {Adapter::Cga, 7, 0xB000, false}, {Adapter::Mda, 7, 0xB000, false},
        {Adapter::Cga, 3, 0xB800, true},  {Adapter::Ega, 3, 0xB800, false},
        {Adapter::Vga, 3, 0xB800, false}, {Adapter::Cga, 2, 0xB800, true},
    };
    for (const Case& c : cases) {
        UseAdapter(c.Card);
        pc.SetMode(c.Mode);
        Start();
        EXPECT_EQ(BaseVideoSeg, c.Seg);
        EXPECT_EQ(VideoSeg, c.Seg);
        EXPECT_EQ(SnowCheck, c.Snow) << int(c.Card) << " mode " << int(c.Mode);
    }
}

TEST_F(VideoTest, IsEgaOrVgaAsksTheProbesInTurn)
{
    struct Case {
        Adapter Card;
        bool Result, Ega;
        size_t Probes;  // how many probes were asked before the answer
    } cases[] = {{Adapter::Vga, true, false, 1}, {Adapter::Ega, true, true, 3}, {Adapter::Cga, false, false, 3},
                 {Adapter::Mda, false, false, 3}};
    for (const Case& c : cases) {
        UseAdapter(c.Card);
        EXPECT_EQ(IsEga(), c.Ega) << int(c.Card);
        // The IsEga call above makes interrupts of its own, which must not be counted as probes of
        // IsEgaOrVga.
        pc.Events.clear();
        EXPECT_EQ(IsEgaOrVga(), c.Result);
        std::vector<uint32_t> calls;
        for (const PcEvent& e : pc.Events)
            if (e.Kind == EventKind::Interrupt)
                calls.push_back(e.Value);
        std::vector<uint32_t> expected = {0x1C00, 0x1200, 0x1200};
        // Cuts the full probe sequence to the part this card should reach: a Vga answers at the
        // first call, leaving just 1C00h, while the other cards need all three.
        expected.resize(c.Probes);
        EXPECT_EQ(calls, expected) << int(c.Card);
    }
}

TEST_F(VideoTest, WriteAtStoresCharactersAndRunsOnPastColumn80)
{
    Start();
    // Column 79 of row 1 is byte offset 156, so the three cells go to 156, 158 and 160, and 160 is
    // column 1 of row 2. The text runs on through memory without any wrapping step.
    WriteAt(79, 1, 0x1E, "abc"_mik);
    EXPECT_EQ(pc.CharAt(79, 1), 'a');
    EXPECT_EQ(pc.CharAt(80, 1), 'b');
    EXPECT_EQ(pc.CharAt(1, 2), 'c');
    EXPECT_EQ(pc.AttrAt(1, 2), 0x1E);
    // Control codes are stored as characters; nothing moves.
    uint8_t column = static_cast<uint8_t>(pc.CursorColumn());
    WriteAt(10, 5, 0x07, "\x07\r\n"_mik);
    EXPECT_EQ(pc.CharAt(10, 5), 0x07);
    EXPECT_EQ(pc.CharAt(11, 5), 0x0D);
    EXPECT_EQ(pc.CharAt(12, 5), 0x0A);
    EXPECT_EQ(pc.CursorColumn(), column);
    auto before = pc.ScreenCells();
    // An empty string must not even change the attribute of the cell it is aimed at.
    WriteAt(1, 1, 0x4F, ""_mik);
    EXPECT_EQ(pc.ScreenCells(), before);
}

TEST_F(VideoTest, PaintAttrKeepsCharacters)
{
    Start();
    WriteAt(78, 3, 0x07, "wxyz"_mik);
    auto before = pc.ScreenCells();
    PaintAttr(78, 3, 0x4F, 0);
    EXPECT_EQ(pc.ScreenCells(), before);
    // Three cells from column 78 end exactly at column 80, so the "z" that ran on to row 4 must
    // keep attribute 07h.
    PaintAttr(78, 3, 0x4F, 3);
    EXPECT_EQ(CharGrid(pc, 78, 3, 80, 3) + CharGrid(pc, 1, 4, 2, 4), "wxy\nz \n");
    EXPECT_EQ(AttrGrid(pc, 78, 3, 80, 3) + AttrGrid(pc, 1, 4, 2, 4), "4F 4F 4F\n07 07\n");
}

TEST_F(VideoTest, SaveAndRestoreTheWholeScreen)
{
    Start();
    // 2,000 cells are 80 * 25. The odd multipliers 7 and 13 take characters and attributes through
    // all 256 byte values, so the round trip is not limited to printable text.
    for (int i = 0; i < 2000; ++i)
        pc.PutCell(i % 80 + 1, i / 80 + 1, static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13));
    auto original = pc.ScreenCells();
    std::vector<uint8_t> buffer(4000);
    SaveRect(1, 1, 80, 25, buffer.data());
    // The saved layout is the same as screen memory's: character, then attribute, row after row.
    EXPECT_EQ(buffer, original);
    for (int row = 1; row <= 25; ++row)
        WriteAt(1, static_cast<uint8_t>(row), 0x70, "scribbled over"_mik);
    RestoreRect(1, 1, 80, 25, buffer.data());
    EXPECT_EQ(pc.ScreenCells(), original);
}

TEST_F(VideoTest, SaveRectRowsAndEmptyRectangles)
{
    Start();
    WriteAt(5, 7, 0x12, "ab"_mik);
    WriteAt(5, 8, 0x34, "cd"_mik);
    // The filler EEh shows which bytes SaveRect wrote. Two columns by two rows at 2 bytes a cell
    // fill the 8 bytes exactly, with no gap between the rows.
    std::vector<uint8_t> buffer(8, 0xEE);
    SaveRect(5, 7, 6, 8, buffer.data());
    EXPECT_EQ(buffer, (std::vector<uint8_t>{'a', 0x12, 'b', 0x12, 'c', 0x34, 'd', 0x34}));
    std::vector<uint8_t> untouched(8, 0xEE);
    SaveRect(5, 8, 6, 7, untouched.data());  // top > bottom
    EXPECT_EQ(untouched, std::vector<uint8_t>(8, 0xEE));
    SaveRect(5, 8, 6, 8, untouched.data());  // one row
    EXPECT_EQ(untouched, (std::vector<uint8_t>{'c', 0x34, 'd', 0x34, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(VideoTest, CursorKindsOnColourAndMonochrome)
{
    // The shapes are scan line ranges, and their last line depends on the card: 7 in the Vga rows,
    // 13 in the Mda rows. Kind 1 puts the start (14) after the end (0), which hides the cursor on
    // both.
    struct Case {
        Adapter Card;
        uint8_t Kind;
        uint8_t Start, End;
    } cases[] = {
        {Adapter::Vga, 0, 6, 7},  {Adapter::Vga, 1, 14, 0}, {Adapter::Vga, 2, 4, 7}, {Adapter::Vga, 3, 0, 7},
        {Adapter::Mda, 0, 12, 13}, {Adapter::Mda, 1, 14, 0}, {Adapter::Mda, 2, 8, 13}, {Adapter::Mda, 3, 0, 13},
    };
    for (const Case& c : cases) {
        UseAdapter(c.Card);
        Start();
        SetCursorKind(c.Kind);
        EXPECT_EQ(pc.CursorStart(), c.Start) << "kind " << int(c.Kind);
        EXPECT_EQ(pc.CursorEnd(), c.End) << "kind " << int(c.Kind);
        EXPECT_EQ(pc.CursorHidden(), c.Kind == 1);
        SetCursorKind(4);  // changes nothing
        EXPECT_EQ(pc.CursorStart(), c.Start);
    }
}

// AX = 1003h with BL 1 blinks and BL 0 shows bright backgrounds; any other
// argument asks for bright backgrounds.
TEST_F(VideoTest, SetBlinkingOnlyOneMeansBlink)
{
    Start();
    for (uint8_t on : {0, 1, 2}) {
        pc.Calls.clear();
        SetBlinking(on);
        EXPECT_EQ(pc.Blinking, on == 1) << int(on);
        // Asserted rather than expected, because the next lines index the first call and would
        // read past an empty list.
        ASSERT_EQ(pc.Calls.size(), 1u);
        EXPECT_EQ(pc.Calls[0].In.AX, 0x1003);
        EXPECT_EQ(pc.Calls[0].In.BL, on == 1 ? 1 : 0) << int(on);
    }
}

// A retrace already under way when the wait starts may end before the access:
// the wait lets it go by and takes the next one. A vertical retrace is long
// enough for the access whenever it is found.
TEST_F(VideoTest, TheRetraceWaitLetsOneUnderWayGoBy)
{
    UseAdapter(Adapter::Cga);
    Start();
    struct Case {
        const char* What;
        uint32_t StatusReads;           // where the emulated beam is: 4 reads a line, the 4th in retrace
        std::vector<uint8_t> Statuses;  // what the wait reads before the access
    } cases[] = {
        {"in a horizontal retrace", 3, {0x01, 0x00, 0x00, 0x00, 0x01}},
        {"on a line", 4, {0x00, 0x00, 0x00, 0x01}},
        {"in the vertical retrace", 200 * 4, {0x09}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Set after Start and again for each row, since every status read moves the emulated beam
        // on.
        pc.StatusReads = c.StatusReads;
        pc.Events.clear();
        WriteAt(1, 1, 0x07, "a"_mik);
        std::vector<uint8_t> statuses;
        for (const PcEvent& e : pc.Events) {
            // Reads after the first write no longer belong to the wait under test.
            if (e.Kind == EventKind::VideoWrite)
                break;
            if (e.Kind == EventKind::PortIn && e.Address == 0x3DA)
                statuses.push_back(static_cast<uint8_t>(e.Value));
        }
        EXPECT_EQ(statuses, c.Statuses);
    }
}

TEST_F(VideoTest, OnACgaEveryCellWaitsForTheRetraceWithInterruptsOff)
{
    UseAdapter(Adapter::Cga);
    Start();
    std::vector<uint8_t> buffer(6 * 2);
    pc.Events.clear();
    WriteAt(1, 1, 0x07, "abc"_mik);
    PaintAttr(1, 2, 0x70, 2);
    SaveRect(1, 1, 3, 2, buffer.data());
    RestoreRect(1, 1, 3, 2, buffer.data());
    // Each of the 3 + 2 + 6 + 6 video accesses: interrupts off, at least one
    // status read, then the access, then interrupts on, before the next one.
    int accesses = 0;
    size_t i = 0;
    const auto& ev = pc.Events;
    // Each pass consumes the events of one access. The order is asserted because after a mismatch
    // the index would no longer stand at the start of an access.
    while (i < ev.size()) {
        ASSERT_EQ(ev[i].Kind, EventKind::DisableInts) << "event " << i;
        ++i;
        ASSERT_TRUE(i < ev.size() && ev[i].Kind == EventKind::PortIn && ev[i].Address == 0x3DA);
        uint8_t last = 0;
        while (i < ev.size() && ev[i].Kind == EventKind::PortIn) {
            EXPECT_EQ(ev[i].Address, 0x3DAu);
            last = static_cast<uint8_t>(ev[i].Value);
            ++i;
        }
        // Only the last status before the access matters: bit 0 or bit 3 must be set, as in 01h or
        // 09h. Earlier reads may show the beam on a line.
        EXPECT_TRUE(last & 0x09) << "the access did not wait for a retrace";
        ASSERT_TRUE(i < ev.size());
        EXPECT_TRUE(ev[i].Kind == EventKind::VideoWrite || ev[i].Kind == EventKind::VideoRead);
        EXPECT_FALSE(ev[i].InterruptsOn);
        ++i;
        ++accesses;
        ASSERT_TRUE(i < ev.size());
        EXPECT_EQ(ev[i].Kind, EventKind::EnableInts);
        ++i;
    }
    // 3 + 2 + 6 + 6 = 17. Without this count an empty event list would pass, as the loop would
    // never run.
    EXPECT_EQ(accesses, 17);
}

TEST_F(VideoTest, WithoutSnowCheckRowsAreBlockMovesAndInterruptsStayOn)
{
    Start();
    std::vector<uint8_t> buffer(80 * 3 * 2);
    pc.Events.clear();
    SaveRect(1, 1, 80, 3, buffer.data());
    WriteAt(1, 1, 0x07, "ab"_mik);
    // Three row reads and two events for "ab" make up the whole list, so there is no room for a
    // port read or an interrupt switch.
    ASSERT_EQ(pc.Events.size(), 5u);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(pc.Events[row].Kind, EventKind::VideoRead);
        // The event's value is the size of the move in bytes: 80 cells * 2.
        EXPECT_EQ(pc.Events[row].Value, 160u);
    }
    for (const PcEvent& e : pc.Events)
        EXPECT_TRUE(e.InterruptsOn);
}
