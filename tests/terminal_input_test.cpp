// The terminal's input side as the emulated PC sees it: the host's key queue
// in front of the 15-key BIOS buffer, and when a poll may block.
#include <vector>
#include "keyboard/keyboard.h"
#include "pc_test.h"
#include "platform/host/terminal/terminal.h"
#include "screen/console.h"
#include "system/pc.h"

class TerminalInputTest : public PcTest {};

static uint16_t BiosRead()
{
    Registers r{};
    r.AH = 0x00;
    Intr(0x16, r);
    return r.AX;
}

TEST_F(TerminalInputTest, QueuedKeysEnterTheBiosBufferAsItEmptiesAllAndInOrder)
{
    std::deque<KeyAction> pending;
    std::vector<uint16_t> sent;
    for (int i = 0; i < 2000; ++i) {
        uint16_t key = static_cast<uint16_t>(0x1E00 | (1 + i % 250));
        sent.push_back(key);
        pending.push_back(KeyAction{KeyKind::Bios, key});
    }
    std::vector<uint16_t> read;
    pc.WaitForInput = [&] {
        FeedKeys(pending, pc);
        // No more than the buffer takes: nothing is left for the BIOS to drop.
        EXPECT_LE(pc.BufferedKeys() + static_cast<int>(pc.Typed.size()), 15);
        if (pc.Typed.empty())
            throw OutOfKeys{};
        return true;
    };
    FeedKeys(pending, pc);
    EXPECT_EQ(pending.size(), 1985u);
    try {
        while (read.size() < sent.size())
            read.push_back(BiosRead());
    } catch (const OutOfKeys&) {
    }
    EXPECT_EQ(read, sent);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(pc.BufferedKeys(), 0);
}

TEST_F(TerminalInputTest, CtrlBreakKeepsItsPlaceInTheQueue)
{
    std::deque<KeyAction> pending = {{KeyKind::Bios, Key::Down}, {KeyKind::Break, 0}, {KeyKind::Bios, Key::Up}};
    FeedKeys(pending, pc);
    EXPECT_EQ(std::vector<uint16_t>(pc.Typed.begin(), pc.Typed.end()),
              (std::vector<uint16_t>{Key::Down, 0x0000, Key::Up}));
}

// Which empty polls may block: those with nothing but polls since the last
// empty one, as in ReadKeyCode without an idle hook.
static std::vector<bool> SeenOnlyPolling;
static void WriteToScreen() { PokeByte(0xB800, 0, 'x'); }

TEST_F(TerminalInputTest, AnEmptyPollMayBlockOnlyWhenTheSystemDoesNothingElse)
{
    SeenOnlyPolling.clear();
    pc.WaitForInput = [this] {
        SeenOnlyPolling.push_back(pc.OnlyPolling());
        if (SeenOnlyPolling.size() == 3)
            pc.TypeKey(Key::Enter);
        return SeenOnlyPolling.size() == 3;
    };
    ConsoleWrite("ready"_mik);
    EXPECT_EQ(ReadKeyCode(), 13);
    EXPECT_EQ(SeenOnlyPolling, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(pc.OnlyPolling());  // only while the wait runs

    // An idle hook that draws between polls: the wait must come back.
    SeenOnlyPolling.clear();
    IdleHook = WriteToScreen;
    EXPECT_EQ(ReadKeyCode(), 13);
    EXPECT_EQ(SeenOnlyPolling, (std::vector<bool>{false, false, false}));

    // A wait for a key through the BIOS waits for nothing else.
    SeenOnlyPolling.clear();
    IdleHook = nullptr;
    WriteToScreen();
    EXPECT_EQ(BiosRead(), Key::Enter);
    EXPECT_EQ(SeenOnlyPolling, (std::vector<bool>{false, true, true}));
}
