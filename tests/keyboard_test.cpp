// Keyboard input: key codes, the idle and filter hooks, the click, the buffer
// flush, waiting for any key and the typematic exchange with the controller.
#include <cstdio>
#include <string>
#include <vector>
#include "keyboard/keyboard.h"
#include "pc_test.h"
#include "screen/console.h"

// What the hooks saw; plain functions cannot capture, so they log here.
static int IdleCalls;
static std::vector<KeyCode> FilterSaw;
static size_t FilterAtEvent;       // size of the record when the filter ran
static int TypeOnIdleCall;         // the idle call on which TypedKey arrives
static uint16_t TypedKey;

static void CountingIdle()
{
    ++IdleCalls;
    if (IdleCalls == TypeOnIdleCall)
        CurrentPc->TypeKey(TypedKey);
}

static void RecordingFilter(KeyCode& code)
{
    FilterSaw.push_back(code);
    FilterAtEvent = CurrentPc->Events.size();
}

static void OverwritingFilter(KeyCode& code)
{
    FilterSaw.push_back(code);
    code = 999;
}

static void ZeroingFilter(KeyCode& code)
{
    FilterSaw.push_back(code);
    code = 0;
}

// One event as a line: "in 64 02", "out 60 F3", "int 16 0100", "cli", "sti".
static std::string Describe(const PcEvent& e)
{
    char line[32];
    switch (e.Kind) {
    case EventKind::PortIn:
        std::snprintf(line, sizeof line, "in %02X %02X", e.Address, e.Value);
        break;
    case EventKind::PortOut:
        std::snprintf(line, sizeof line, "out %02X %02X", e.Address, e.Value);
        break;
    case EventKind::Interrupt:
        std::snprintf(line, sizeof line, "int %02X %04X", e.Address, e.Value);
        break;
    case EventKind::DisableInts:
        return "cli";
    case EventKind::EnableInts:
        return "sti";
    default:
        return "video";
    }
    return line;
}

static std::vector<std::string> Trace(const std::vector<PcEvent>& events)
{
    std::vector<std::string> out;
    for (const PcEvent& e : events)
        if (e.Kind != EventKind::VideoRead && e.Kind != EventKind::VideoWrite)
            out.push_back(Describe(e));
    return out;
}

static bool IsSpeakerEvent(const PcEvent& e)
{
    bool port = e.Kind == EventKind::PortIn || e.Kind == EventKind::PortOut;
    return (port && (e.Address == 0x42 || e.Address == 0x43 || e.Address == 0x61)) ||
           (e.Kind == EventKind::Interrupt && e.Address == 0x15);
}

static int StatusReads(const std::vector<PcEvent>& events)
{
    int reads = 0;
    for (const PcEvent& e : events)
        reads += e.Kind == EventKind::PortIn && e.Address == 0x64;
    return reads;
}

class KeyboardTest : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        ConsoleInit();
        KeyboardReset();
        IdleCalls = 0;
        FilterSaw.clear();
        FilterAtEvent = 0;
        TypeOnIdleCall = 0;
        pc.Events.clear();
    }
    void TearDown() override
    {
        KeyboardReset();
        PcTest::TearDown();
    }

    // Keys typed before the call under test: interrupts on, the keyboard
    // interrupt has put them into the BIOS buffer.
    void TypeAhead(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys)
            pc.TypeKey(key);
        pc.Sti();
        pc.Events.clear();
    }
    uint16_t Head() const { return pc.ReadWord(0x41A); }
    uint16_t Tail() const { return pc.ReadWord(0x41C); }
};

TEST_F(KeyboardTest, CodesOfOrdinaryAndExtendedKeys)
{
    struct Case {
        uint16_t BiosKey;
        KeyCode Code;
    } cases[] = {
        {Key::Enter, 13}, {Key::Esc, 27}, {Key::Space, 32}, {Key::Backspace, 8}, {Key::Tab, 9},
        {Key::Char('a'), 97}, {Key::Char('7'), 55}, {0x1E80, 0x80},  // MIK А
        {0x00FF, 255}, {Key::Up, 328}, {Key::Left, 331}, {Key::Right, 333}, {Key::Down, 336},
        {Key::Home, 327}, {Key::End, 335}, {Key::F1, 315}, {0x8600, 256 + 0x86},  // F12
    };
    KeyFilter = RecordingFilter;
    for (const Case& c : cases) {
        FilterSaw.clear();
        TypeAhead({c.BiosKey});
        EXPECT_EQ(ReadKeyCode(), c.Code) << std::hex << c.BiosKey;
        EXPECT_EQ(FilterSaw, std::vector<KeyCode>{c.Code}) << std::hex << c.BiosKey;
        // Both halves of an extended key are taken: nothing is left to read.
        EXPECT_FALSE(KeyWaiting()) << std::hex << c.BiosKey;
    }
}

TEST_F(KeyboardTest, CtrlBreakReadsAs3WhenItDoesNotEndTheProgram)
{
    CtrlBreakExit = false;
    pc.PressCtrlBreak();
    EXPECT_EQ(ReadKeyCode(), 3);
}

TEST_F(KeyboardTest, IdleHookRunsBeforeEveryKeyTest)
{
    IdleHook = CountingIdle;
    TypeAhead({Key::Char('a')});
    EXPECT_EQ(ReadKeyCode(), 'a');
    EXPECT_EQ(IdleCalls, 1);  // once even though the key was waiting already

    // No key until the hook's third call: three tests, all by polling, and
    // the BIOS read (INT 16h AH=00h) only once the key is there.
    IdleCalls = 0;
    TypeOnIdleCall = 3;
    TypedKey = Key::Down;
    pc.Events.clear();
    EXPECT_EQ(ReadKeyCode(), 336);
    EXPECT_EQ(IdleCalls, 3);
    std::vector<std::string> keyboardCalls;
    for (const PcEvent& e : pc.Events)
        if (e.Kind == EventKind::Interrupt && e.Address == 0x16)
            keyboardCalls.push_back(Describe(e));
    EXPECT_EQ(keyboardCalls, (std::vector<std::string>{"int 16 0100", "int 16 0100", "int 16 0100", "int 16 0000"}));
}

TEST_F(KeyboardTest, UpArrowGivesOneClickThenOneFilterCall)
{
    ClickEnabled = true;
    KeyFilter = RecordingFilter;
    TypeAhead({Key::Up});
    EXPECT_EQ(ReadKeyCode(), 328);
    EXPECT_EQ(FilterSaw, std::vector<KeyCode>{328});
    // The click follows the first read: SpeakerOn(1000) (divisor 04A9h) and
    // at once SpeakerOn(50) (divisor 5D37h), WaitMs(5) as INT 15h AH=86h, SpeakerOff.
    std::vector<std::string> expected = {
        "int 16 0100", "int 16 0000",
        "out 43 B6", "out 42 A9", "out 42 04", "in 61 00", "out 61 03",
        "out 43 B6", "out 42 37", "out 42 5D", "in 61 03", "out 61 03",
        "int 15 8600",
        "in 61 03", "out 61 00",
    };
    EXPECT_EQ(Trace(pc.Events), expected);
    EXPECT_EQ(FilterAtEvent, pc.Events.size());  // the filter ran after the click
    EXPECT_EQ(pc.WaitedMicroseconds, 5000u);
    EXPECT_EQ(pc.TimerDivisor, 23863);
    EXPECT_EQ(pc.Port61 & 3, 0);
}

TEST_F(KeyboardTest, NoSoundWithoutClickEnabledAndNoHookAfterReset)
{
    IdleHook = CountingIdle;
    KeyFilter = RecordingFilter;
    ClickEnabled = true;
    KeyboardReset();
    TypeAhead({Key::Char('a'), Key::Up});
    EXPECT_EQ(ReadKeyCode(), 'a');
    EXPECT_EQ(ReadKeyCode(), 328);
    EXPECT_EQ(IdleCalls, 0);
    EXPECT_TRUE(FilterSaw.empty());
    for (const PcEvent& e : pc.Events)
        EXPECT_FALSE(IsSpeakerEvent(e)) << Describe(e);
    EXPECT_EQ(pc.WaitedMicroseconds, 0u);
}

TEST_F(KeyboardTest, AFilterChangingItsCopyDoesNotChangeTheCode)
{
    for (KeyFilterProc filter : {OverwritingFilter, ZeroingFilter}) {
        KeyFilter = filter;
        FilterSaw.clear();
        TypeAhead({Key::Char('x'), Key::Right});
        EXPECT_EQ(ReadKeyCode(), 'x');
        EXPECT_EQ(ReadKeyCode(), 333);
        EXPECT_EQ(FilterSaw, (std::vector<KeyCode>{'x', 333}));
    }
}

TEST_F(KeyboardTest, FlushMovesTheHeadToTheTailWithInterruptsOff)
{
    struct Case {
        const char* Name;
        uint16_t Head, Tail;
    } cases[] = {
        {"empty", 0x1E, 0x1E},
        {"empty elsewhere", 0x2C, 0x2C},
        {"full", 0x1E, 0x3C},           // 15 keys: one slot always stays free
        {"wrapped", 0x30, 0x24},        // keys from 30h to the end and from 1Eh to 24h
        {"one key in the last slot", 0x3C, 0x1E},
    };
    for (const Case& c : cases) {
        pc.WriteWord(0x41A, c.Head);
        pc.WriteWord(0x41C, c.Tail);
        pc.Events.clear();
        FlushKeyboard();
        EXPECT_EQ(Head(), c.Tail) << c.Name;
        EXPECT_EQ(Tail(), c.Tail) << c.Name;
        EXPECT_EQ(Trace(pc.Events), (std::vector<std::string>{"cli", "sti"})) << c.Name;
        EXPECT_TRUE(pc.InterruptsEnabled) << c.Name;
    }
}

TEST_F(KeyboardTest, FlushDiscardsTypedKeysAndOnlyThose)
{
    TypeAhead({Key::Char('a'), Key::Char('b'), Key::Up});
    ASSERT_EQ(pc.BufferedKeys(), 3);
    FlushKeyboard();
    EXPECT_EQ(pc.BufferedKeys(), 0);
    EXPECT_FALSE(KeyWaiting());
    // A full buffer, the sixteenth key dropped by the BIOS.
    for (int i = 0; i < 16; ++i)
        pc.TypeKey(Key::Char('z'));
    pc.Sti();
    ASSERT_EQ(pc.BufferedKeys(), 15);
    FlushKeyboard();
    EXPECT_EQ(pc.BufferedKeys(), 0);
    TypeAhead({Key::Enter});
    EXPECT_EQ(ReadKeyCode(), 13);  // the buffer works on from where the head was left
}

TEST_F(KeyboardTest, WaitAnyKeyDiscardsTypeAheadAndWaitsForANewKey)
{
    KeyFilter = RecordingFilter;
    IdleHook = CountingIdle;
    TypeAhead({Key::Char('a'), Key::Char('b'), Key::Down});
    ScriptKeys({Key::Enter});
    WaitAnyKey();
    EXPECT_EQ(FilterSaw, std::vector<KeyCode>{13});  // the key pressed during the wait, not 'a'
    EXPECT_GE(IdleCalls, 1);
    EXPECT_EQ(pc.BufferedKeys(), 0);

    // With only type-ahead and nothing pressed later, it keeps waiting.
    TypeAhead({Key::Char('c')});
    ScriptKeys({});
    EXPECT_THROW(WaitAnyKey(), OutOfKeys);
}

TEST_F(KeyboardTest, WaitAnyKeyDiscardsWhatArrivesWithTheKey)
{
    bool typed = false;
    pc.WaitForInput = [&] {
        if (typed)
            throw OutOfKeys{};
        typed = true;
        pc.TypeKey(Key::Space);
        pc.TypeKey(Key::Char('q'));
        return true;
    };
    KeyFilter = RecordingFilter;
    WaitAnyKey();
    EXPECT_EQ(FilterSaw, std::vector<KeyCode>{32});
    EXPECT_TRUE(pc.Typed.empty());
    EXPECT_EQ(pc.BufferedKeys(), 0);  // the 'q' went with the second flush
}

TEST_F(KeyboardTest, SetTypematicSendsCommandThenParameterEachIntoAnEmptyInputBuffer)
{
    pc.KbdBusyReads = 2;
    EXPECT_TRUE(SetTypematic(0));
    EXPECT_EQ(pc.KbdReceived, (std::vector<uint8_t>{0xF3, 0x00}));
    // Each byte is written after a status read with bit 1 (input buffer full)
    // clear, and its answer read after one with bit 0 (output buffer full) set.
    std::vector<std::string> expected = {
        "cli",
        "in 64 00", "out 60 F3", "in 64 02", "in 64 02", "in 64 01", "in 60 FA",
        "in 64 00", "out 60 00", "in 64 02", "in 64 02", "in 64 01", "in 60 FA",
        "sti",
    };
    EXPECT_EQ(Trace(pc.Events), expected);
    for (size_t i = 1; i + 1 < pc.Events.size(); ++i)
        EXPECT_FALSE(pc.Events[i].InterruptsOn) << i;
    EXPECT_TRUE(pc.InterruptsEnabled);

    for (uint8_t param : {0x1F, 0x60, 0x7F}) {
        pc.KbdReceived.clear();
        EXPECT_TRUE(SetTypematic(param));
        EXPECT_EQ(pc.KbdReceived, (std::vector<uint8_t>{0xF3, param}));
    }
}

TEST_F(KeyboardTest, SetTypematicRefusals)
{
    struct Case {
        uint8_t RefuseByte;
        int RefuseCount;
        std::vector<uint8_t> Received;
        bool Result;
    } cases[] = {
        {0xF3, 3, {0xF3, 0xF3, 0xF3}, false},        // the parameter is never sent
        {0xF3, 2, {0xF3, 0xF3, 0xF3, 0x00}, true},   // third attempt acknowledged
        {0x00, 3, {0xF3, 0x00, 0x00, 0x00}, false},
        {0x00, 1, {0xF3, 0x00, 0x00}, true},
    };
    for (const Case& c : cases) {
        pc.KbdReceived.clear();
        pc.Events.clear();
        pc.KbdRefuseByte = c.RefuseByte;
        pc.KbdRefuseCount = c.RefuseCount;
        EXPECT_EQ(SetTypematic(0), c.Result) << int(c.RefuseByte) << " x" << c.RefuseCount;
        EXPECT_EQ(pc.KbdReceived, c.Received) << int(c.RefuseByte) << " x" << c.RefuseCount;
        ASSERT_FALSE(pc.Events.empty());
        EXPECT_EQ(pc.Events.front().Kind, EventKind::DisableInts);
        EXPECT_EQ(pc.Events.back().Kind, EventKind::EnableInts);
        EXPECT_TRUE(pc.InterruptsEnabled);
    }
}

TEST_F(KeyboardTest, ControllerWaitsAreBoundedByOnePollCounterPerByte)
{
    // The counter is 16 bits and shared by both waits of every attempt for a
    // byte; a wait that starts with it at zero gets a fresh 65,536 reads.
    struct Case {
        const char* Name;
        bool Silent;
        int BusyReads;
        int RefuseF3;
        int StatusReads;
        std::vector<uint8_t> Received;
        bool Result;
    } cases[] = {
        // Input buffer full for ever: 3 attempts of two waits, each from zero.
        {"silent", true, 1, 0, 6 * 65536, {}, false},
        // F3h: 1 read, then 65,535 busy reads use the count up; its answer is
        // read anyway. 00h: 4,465 busy reads left + 1, then 61,070 to the end.
        {"slow, acknowledging", false, 70000, 0, 2 * 65536, {0xF3, 0x00}, true},
        // 1 + 50,001, then 1 + 15,533 (run out), then from zero 34,468 + 31,068.
        {"slow, refusing", false, 50000, 3, 2 * 65536, {0xF3, 0xF3, 0xF3}, false},
    };
    for (const Case& c : cases) {
        pc = EmulatedPc(Adapter::Vga);
        pc.KbdSilent = c.Silent;
        pc.KbdBusyReads = c.BusyReads;
        pc.KbdRefuseByte = 0xF3;
        pc.KbdRefuseCount = c.RefuseF3;
        EXPECT_EQ(SetTypematic(0), c.Result) << c.Name;
        EXPECT_EQ(StatusReads(pc.Events), c.StatusReads) << c.Name;
        EXPECT_EQ(pc.KbdReceived, c.Received) << c.Name;
        int writes = 0;
        for (size_t i = 0; i < pc.Events.size(); ++i) {
            const PcEvent& e = pc.Events[i];
            if (i > 0 && i + 1 < pc.Events.size() && e.InterruptsOn) {
                ADD_FAILURE() << c.Name << ": interrupts on at event " << i;
                break;
            }
            writes += e.Kind == EventKind::PortOut && e.Address == 0x60;
        }
        EXPECT_EQ(writes, int(c.Received.empty() ? 3 : c.Received.size())) << c.Name;
        EXPECT_EQ(pc.Events.back().Kind, EventKind::EnableInts) << c.Name;
        EXPECT_TRUE(pc.InterruptsEnabled) << c.Name;
    }
}
