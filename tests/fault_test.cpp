// Faults injected into the whole launcher on the emulated PC: the heap
// running out at each allocation it makes, DOS refusing a game with each
// error, a game that goes away between the test for it and its start, and a
// long soak of keys.
#include <dirent.h>
#include <malloc.h>
#include <fstream>
#include <regex>
#include <unistd.h>
#include "heap_fault.h"
#include "launcher/launcher.h"
#include "launcher_test.h"
#include "screen/console.h"
#include "system/runtime.h"
#include "winstack/winstack.h"

namespace {

// What the run-time writes for its error line once the heap has run out: the
// writer it had then sees it all the same.
OutputProc OutputBefore = nullptr;
std::string WrittenAtEnd;
void KeepOutput(TextRef text)
{
    WrittenAtEnd.append(reinterpret_cast<const char*>(text.Chars), text.Len);
    OutputBefore(text);
}

using Keys = std::vector<uint16_t>;
const Keys Enter{Key::Enter}, Esc{Key::Esc}, Space{Key::Space};

class LauncherFaults : public LauncherTest {
protected:
    void TearDown() override
    {
        FailAllocation = 0;
        OnAllocation = nullptr;
        LauncherTest::TearDown();
    }

    void PutGameBack(const std::string& name) { std::ofstream(Folder + "/" + name) << "stand-in"; }

    // The screen and what went to DOS's standard output, as one text.
    std::string Shown()
    {
        std::string all;
        for (int row = 1; row <= 25; ++row)
            all += RowText(pc, row) + "\n";
        return all + pc.Stdout;
    }

    // The vectors that differ from those found at start-up.
    std::string ChangedVectors()
    {
        std::string changed;
        for (int v = 0; v < 256; ++v)
            if (pc.Vector(static_cast<uint8_t>(v)) != VectorsBefore[v])
                changed.append(1, ' ').append(std::to_string(v));
        return changed;
    }
};

// Every kind of window and way through the launcher: the menus, a submenu left
// and entered again, each game's dialogs, the note, the message box.
struct Flow {
    const char* Name;
    Keys Pressed;
    const char* Missing;  // a game taken out of the folder, or none
};
const Flow Flows[] = {
    {"Esc at once", Esc, nullptr},
    {"the Quit button", ChooseGame("Quit"), nullptr},
    {"Prince Of Persia", ChooseGame("Prince Of Persia 1") + Space, nullptr},
    {"Wing Commander 2, its submenu left once",
     ChooseGame("Wing Commander 1-2") + Esc + Enter + ChooseIn("Wing Commander 1-2", "Wing Commander 2"), nullptr},
    {"Keen 5 level 7", KeysTo({"Commander Keen 4-6", "Commander Keen 5"}) + Digits("7") + Enter, nullptr},
    {"Wolfenstein episode 3 level 5", KeysTo({"Wolfenstein 3D", "Die, Fuhrer, Die!"}) + Digits("5") + Enter, nullptr},
    {"Spear level 21", ChooseGame("Spear Of Destiny") + Digits("21") + Enter, nullptr},
    {"Down Rider level 12", ChooseGame("Down Rider") + Digits("12") + Enter, nullptr},
    {"Doom 1 episode 3 level 9", KeysTo({"Doom 1-2", "Doom 1", "Inferno"}) + Digits("9") + Enter + Space, nullptr},
    {"a missing game's message box, then back out",
     KeysTo({"Wing Commander 1-2", "Wing Commander 2"}) + Enter + Esc + Esc, "WC2.EXE"},
};

// Whichever allocation finds the heap full, the launcher ends there: the
// run-time error line, on the screen whatever window is open, exit code 203,
// the vectors given back, no key read after it and no game started.
TEST_F(LauncherFaults, TheHeapRunningOutAtAnyAllocationEndsInRunTimeError203)
{
    int failed = 0;
    for (const Flow& flow : Flows) {
        if (LeftOut(flow.Pressed, flow.Name))
            continue;
        SCOPED_TRACE(flow.Name);
        if (flow.Missing)
            RemoveGame(flow.Missing);
        ResetSystemState();
        AllocationCount = 0;
        std::vector<size_t> keysBefore;  // keys read before each allocation
        std::vector<uint16_t> sizes;
        OnAllocation = [&](uint16_t bytes) {
            keysBefore.push_back(Moments.size());
            sizes.push_back(bytes);
        };
        ASSERT_EQ(Run(flow.Pressed), 0);
        OnAllocation = nullptr;
        int allocations = AllocationCount;
        ASSERT_GT(allocations, 0);
        for (int k = 1; k <= allocations; ++k) {
            if (sizes[k - 1] == 0)
                continue;  // no block: nothing to run out of
            SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations));
            ResetSystemState();
            AllocationCount = 0;
            FailAllocation = k;
            WrittenAtEnd.clear();
            OnAllocation = [](uint16_t) {
                if (AllocationCount + 1 == FailAllocation) {
                    OutputBefore = ErrorOutput;
                    ErrorOutput = KeepOutput;
                }
            };
            EXPECT_EQ(Run(flow.Pressed), 203);
            FailAllocation = 0;
            OnAllocation = nullptr;
            EXPECT_NE(Shown().find("Runtime error 203 at "), std::string::npos) << "the error line does not show";
            EXPECT_TRUE(std::regex_match(WrittenAtEnd, std::regex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
                << WrittenAtEnd;
            EXPECT_EQ(Moments.size(), keysBefore[k - 1]);
            EXPECT_TRUE(pc.Executions.empty());
            EXPECT_EQ(ChangedVectors(), "");
            ASSERT_FALSE(pc.Calls.empty());
            const auto& last = pc.Calls.back();
            EXPECT_TRUE(last.Vector == 0x21 && last.In.AH == 0x4C && last.In.AL == 203)
                << "the last call is not the end with code 203";
            ++failed;
        }
        if (flow.Missing)
            PutGameBack(flow.Missing);
    }
    std::printf("the heap ran out at each of %d allocations over %zu flows\n", failed,
                sizeof Flows / sizeof Flows[0]);
}

// DOS refuses the game with each error load-and-execute has: the launcher
// says so where the cursor was and ends with 0, every window and the heap
// given back.
TEST_F(LauncherFaults, ARefusedExecutionEndsTheSameWithEachDosError)
{
    const uint16_t errors[] = {1, 2, 3, 4, 5, 8, 10, 11};
    const Keys toKeen5 = KeysTo({"Commander Keen 4-6", "Commander Keen 5"});
    if (LeftOut(toKeen5, "Keen 5 refused"))
        GTEST_SKIP();
    for (uint16_t error : errors) {
        SCOPED_TRACE("DOS error " + std::to_string(error));
        ResetSystemState();
        ExecError = error;
        ASSERT_EQ(Run(toKeen5 + Digits("7") + Enter), 0);
        ASSERT_EQ(pc.Executions.size(), 1u);
        EXPECT_EQ(pc.Executions[0].TailText, " /TEDLEVEL 7");
        ASSERT_EQ(AtExecutions.size(), 1u);
        EXPECT_EQ(AtExecutions[0].WindowCount, 0);
        EXPECT_EQ(AtExecutions[0].Heap, 0);
        EXPECT_EQ(TextIn(pc.ScreenCells(), 4, 1, 26), " Error executing KEEN5.EXE");
        EXPECT_EQ(WindowCount, 0);
        EXPECT_EQ(HeapUsed(), 0);
        EXPECT_EQ(ChangedVectors(), "");
    }
    ExecError = 0;
}

// The game is there when the launcher looks for it and gone when it is to
// run (taken away while the launcher waits for the last key): DOS finds no
// file, and the launcher reports the refusal as for any other.
TEST_F(LauncherFaults, AGameThatGoesAwayAfterItsTestIsARefusedExecution)
{
    struct Case {
        const char* Program;
        Keys Pressed;  // the last key starts the game
    } cases[] = {{"PRINCE.EXE", ChooseGame("Prince Of Persia 1") + Space},
                 {"KEEN5.EXE", KeysTo({"Commander Keen 4-6", "Commander Keen 5"}) + Digits("7") + Enter},
                 {"DOOM.EXE", KeysTo({"Doom 1-2", "Doom 1", "Knee - Deep in the Dead"}) + Digits("1") + Enter + Space}};
    for (const Case& c : cases) {
        if (LeftOut(c.Pressed, c.Program))
            continue;
        SCOPED_TRACE(c.Program);
        ResetSystemState();
        size_t last = c.Pressed.size() - 1;
        BeforeKey = [&](size_t key) {
            if (key == last)
                RemoveGame(c.Program);
        };
        ASSERT_EQ(Run(c.Pressed), 0);
        BeforeKey = nullptr;
        ASSERT_EQ(pc.Executions.size(), 1u);
        EXPECT_TRUE(AtExecutions.empty()) << "the game was started";
        std::string shown = Shown();
        EXPECT_NE(shown.find(std::string(" Error executing ") + c.Program), std::string::npos) << shown;
        EXPECT_EQ(WindowCount, 0);
        EXPECT_EQ(HeapUsed(), 0);
        PutGameBack(c.Program);
    }
}

// Open descriptors and resident memory of this process.
int OpenDescriptors()
{
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds))
            ++count;
        closedir(fds);
    }
    return count;
}

// Bytes the host's allocator has handed out and not had back. Under
// AddressSanitizer its own allocator counts them; its quarantine also keeps
// freed memory resident, so the resident size says nothing there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#ifdef UNDER_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
size_t AllocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }
const bool ResidentSizeMeans = false;
#else
size_t AllocatedBytes() { return mallinfo2().uordblks; }
const bool ResidentSizeMeans = true;
#endif

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 100,000 keys round and round every kind of window (the menus, a submenu,
// the message box of a missing game, a level dialog typed into and
// cancelled): the heap back at its level each time the main menu waits, and
// the process's open descriptors and memory flat (what its allocator has
// handed out exactly; its resident size, which the allocator's own
// bookkeeping moves, within a megabyte).
TEST_F(LauncherFaults, ASoakOfAHundredThousandKeysLeavesNothingBehind)
{
    RemoveGame("WC2.EXE");
    const std::string wing = "Wing Commander 1-2", spear = "Spear Of Destiny";
    const Keys cycle = Downs(3) + Keys{Key::Up, Key::Up, Key::Up} +
                       KeysTo({wing, "Wing Commander 2"}) + Enter + Esc +  // the message box, back to the main menu
                       UpsToFirstFrom(wing) + ChooseGame(spear) + Digits("12") + Keys{Key::Backspace} + Esc +  // Spear's dialog
                       UpsToFirstFrom(spear);
    if (LeftOut(cycle, "the soak's cycle through Wing Commander 2 and Spear Of Destiny"))
        GTEST_SKIP();
    const size_t total = 100000;
    pc = EmulatedPc(Adapter::Vga);
    pc.DosFolder = Folder;
    pc.Recording = false;
    size_t typed = 0;
    int mainMenuHeap = -1, mainMenus = 0, descriptorsAt10k = 0, descriptorsAtEnd = 0;
    long residentAt10k = 0, residentAtEnd = 0;
    size_t mallocAt10k = 0, mallocAtEnd = 0;  // bytes the host's allocator has handed out
    std::string broken;  // what went wrong, which ends the run
    pc.WaitForInput = [&] {
        if (WindowCount == 2 && ShowsMainMenu(pc.ScreenCells())) {
            ++mainMenus;
            if (mainMenuHeap < 0)
                mainMenuHeap = HeapUsed();
            if (HeapUsed() != mainMenuHeap)
                broken = "the heap is not at its level in the main menu at key " + std::to_string(typed);
        }
        if (typed % cycle.size() == 0 && Highlighted(pc.ScreenCells(), 10, MainMenuRows) != 0)
            broken = "the cycle lost its way at key " + std::to_string(typed);
        if (!broken.empty())
            throw OutOfKeys{};
        if (typed == 10000) {
            descriptorsAt10k = OpenDescriptors();
            residentAt10k = ResidentKb();
            mallocAt10k = AllocatedBytes();
        }
        if (typed == total) {
            descriptorsAtEnd = OpenDescriptors();
            residentAtEnd = ResidentKb();
            mallocAtEnd = AllocatedBytes();
            throw OutOfKeys{};
        }
        pc.TypeKey(cycle[typed++ % cycle.size()]);
        return true;
    };
    EXPECT_EQ(ExitCodeOf([] {
                  try {
                      LauncherMain();
                  } catch (const OutOfKeys&) {
                  }
              }),
              -1);
    pc.WaitForInput = nullptr;
    EXPECT_EQ(broken, "");
    EXPECT_EQ(typed, total);
    EXPECT_GT(mainMenus, 10000);
    EXPECT_EQ(descriptorsAtEnd, descriptorsAt10k);
    long grownKb = residentAtEnd - residentAt10k;
    EXPECT_EQ(mallocAtEnd, mallocAt10k);
    if (ResidentSizeMeans) {
        EXPECT_LT(grownKb, 1024) << "resident memory grew by " << grownKb << " KB from key 10,000 to key 100,000";
    }
    std::printf("soak: %zu keys, the main menu %d times at %d heap bytes; from key 10,000 to the end: "
                "%d descriptors, %zu allocated bytes both times, %+ld KB resident\n",
                typed, mainMenus, mainMenuHeap, descriptorsAtEnd, mallocAtEnd, grownKb);
}

}  // namespace
