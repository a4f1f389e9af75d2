// The start-up's check for a 386 and DOS 3.0: KALDRO.COM run by the shell on
// an 8086, an 80186 and a 286 (DOSBox-X's cputype) and under DOS 2.11 (the
// shell's "ver set") says its one line and ends with exit code 1, with the
// vectors, the video mode and the screen as they were, that line apart;
// under DOS 1.0, which has no exit code, it ends all the same; on a 386 and
// under DOS 3.0 it starts. SHOT86.COM, 8086 code, takes the
// machine's picture before and after, since the test driver needs a 386.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "dos_flows.h"
#include "dosbox_run.h"
#include "pc_test.h"

namespace {

const std::string Needs = "KALDRO needs a 386 or later and DOS 3.0 or later";

struct CheckCase {
    std::string Name;
    std::string CpuType;     // DOSBox-X's, or "" for the emulator's own (a 386 or later)
    std::string DosVersion;  // "" for the emulator's own (5.0)
    bool Starts;
    const char* ExitCode = "1";  // of a refusal, as the shell's error level shows it
};

const std::vector<CheckCase>& Cases()
{
    static const std::vector<CheckCase> cases = {
        {"8086", "8086", "", false},      {"80186", "80186", "", false}, {"286", "286", "", false},
        {"386", "386", "", true},         {"Dos1", "", "1 00", false, "0"}, {"Dos2", "", "2 11", false},
        {"Dos3", "", "3 00", true},
    };
    return cases;
}

bool Runs(const CheckCase& c)
{
    return c.CpuType.empty() || DosEmulator == Emulator::DosBoxX;
}

// All the cases' runs, made once, side by side: a refusal runs KALDRO.COM
// from the shell, a start runs it under the test driver up to the main menu
// and Esc.
const std::vector<DosRunOutcome>& Outcomes()
{
    static const std::vector<DosRunOutcome> outcomes = [] {
        std::vector<DosRunPlan> plans;
        for (const CheckCase& c : Cases()) {
            DosRunPlan plan{"vgaonly", c.Starts ? "KALDRO.COM" : "KALDRO", {Key::Esc}, -1, {}, {}};
            plan.CpuType = c.CpuType;
            plan.DosVersion = c.DosVersion;
            plan.Direct = !c.Starts;
            if (Runs(c))
                plans.push_back(plan);
        }
        std::vector<DosRunOutcome> made = RunInDosBox(plans, DosBuildFolder), all;
        for (size_t i = 0, k = 0; i < Cases().size(); ++i)
            all.push_back(Runs(Cases()[i]) ? made[k++] : DosRunOutcome{});
        return all;
    }();
    return outcomes;
}

std::string RowOf(const std::vector<uint8_t>& cells, int row)  // from 0
{
    std::string chars;
    for (int column = 0; column < 80; ++column)
        chars.push_back(static_cast<char>(cells[(row * 80 + column) * 2]));
    return chars;
}

}  // namespace

class StartUpCheck : public ::testing::TestWithParam<int> {
protected:
    static void TearDownTestSuite() { RemoveRunFolders(Outcomes()); }
};

TEST_P(StartUpCheck, RefusesOrStarts)
{
    const CheckCase& c = Cases()[GetParam()];
    if (!Runs(c))
        GTEST_SKIP() << EmulatorName() << " has no cputype " << c.CpuType;
    const DosRunOutcome& run = Outcomes()[GetParam()];
    ASSERT_TRUE(run.Error.empty()) << run.Error << " (in " << run.Folder << ")";
    if (c.Starts) {
        EXPECT_EQ(run.Number("exit"), 0x0000u) << "termination type and exit code";
        EXPECT_EQ(run.Number("out_of_keys"), 0u) << "the main menu did not take Esc";
        ASSERT_EQ(run.Final.Cells.size(), ScreenBytes);
        EXPECT_NE(RowOf(run.Final.Cells, run.Final.State.CursorRow - 1).find("Thank you for using KALDRO"),
                  std::string::npos);
        return;
    }
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    if (DosEmulator == Emulator::DosBoxX) {
        EXPECT_NE(run.Console.find(Needs + "\r\n"), std::string::npos) << run.Console;
    }
    const MachinePicture& before = run.Before;
    const MachinePicture& after = run.After;
    ASSERT_FALSE(before.Vectors.empty());
    EXPECT_TRUE(before.Vectors == after.Vectors) << "a vector changed";
    // 40:49 to 40:4F mode, columns, page size and offset; 40:60 the cursor's
    // shape, 40:62 the page; 40:65 the mode register; 40:84 rows, character
    // height and the EGA's switches.
    for (int at : {0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x60, 0x61, 0x62, 0x65, 0x66, 0x84, 0x85, 0x86, 0x87,
                   0x88, 0x89})
        EXPECT_EQ(after.Bios[at], before.Bios[at]) << "BIOS data at 40:" << std::hex << at;
    int row = before.Bios[0x51];
    EXPECT_EQ(before.Bios[0x50], 0) << "the test's cursor at the start of a line";
    EXPECT_EQ(after.Bios[0x50], 0);
    EXPECT_EQ(after.Bios[0x51], row + 1) << "one line written";
    for (int r = 0; r < 25; ++r) {
        std::string expected = r == row ? Needs + std::string(80 - Needs.size(), ' ') : RowOf(before.Cells, r);
        EXPECT_EQ(RowOf(after.Cells, r), expected) << "row " << r + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Dos, StartUpCheck, ::testing::Range(0, static_cast<int>(Cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) { return Cases()[info.param].Name; });
