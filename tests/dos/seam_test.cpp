// SEAMTEST.COM in DOSBox: the register set, far memory and the run-time's
// handlers as real DOS sees them, and the ends no launcher flow reaches, a
// divide error (on a stack not the program's) and a full heap, each with its run-time error line, exit code
// and every vector the run-time took over given back.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "dos_flows.h"
#include "dosbox_run.h"

namespace {

const std::vector<DosRunOutcome>& SeamRuns()
{
    static const std::vector<DosRunOutcome> runs = [] {
        std::vector<DosRunPlan> plans;
        for (const char* program : {"SEAM.COM", "DIVIDE.COM", "HEAP.COM"}) {
            DosRunPlan plan;
            plan.Machine = "vgaonly";
            plan.Program = program;
            plan.Seams = {program};
            plans.push_back(plan);
        }
        std::vector<DosRunOutcome> outcomes = RunInDosBox(plans, DosBuildFolder);
        RemoveRunFolders(outcomes);
        return outcomes;
    }();
    return runs;
}

// The screen's rows as text, one line each.
std::string ScreenText(const SavedScreen& screen)
{
    std::string text;
    for (size_t at = 0; at + 1 < screen.Cells.size(); at += 2) {
        text.push_back(static_cast<char>(screen.Cells[at]));
        if ((at / 2) % 80 == 79)
            text.push_back('\n');
    }
    return text;
}

void ExpectVectorsGivenBack(const DosRunOutcome& run)
{
    for (const char* vector : {"00", "1B", "23", "24"})
        EXPECT_EQ(run.Number(std::string("vector_") + vector + "_after"),
                  run.Number(std::string("vector_") + vector + "_before"))
            << "vector " << vector << "h";
}

TEST(DosSeam, RegistersFarMemoryAndHandlers)
{
    const DosRunOutcome& run = SeamRuns()[0];
    ASSERT_EQ(run.Error, "");
    ASSERT_FALSE(run.Seam.empty()) << "SEAM.TXT was not written";
    struct {
        const char* Key;
        uint32_t Value;
    } const expected[] = {
        // INT 60h gave every register back one up, DS and ES exchanged, carry set.
        {"echo_ax", 0x1111}, {"echo_bx", 0x2221}, {"echo_cx", 0x3331}, {"echo_dx", 0x4441},
        {"echo_bp", 0x5551}, {"echo_si", 0x6661}, {"echo_di", 0x7771},
        {"echo_ds", 0x5678}, {"echo_es", 0x1234}, {"echo_carry", 1},
        // Opening a missing file: carry and "file not found".
        {"open_carry", 1}, {"open_ax", 0x0002},
        // The PSP starts with INT 20h (CD 20).
        {"psp_int20", 0x20CD},
        {"poked", 0xBEEF}, {"poked_byte", 0x5A},
        // Ctrl-Break only sets the flag, which one call takes; Ctrl-C returns
        // with the registers as they were.
        {"break_before", 0}, {"break_seen", 1}, {"break_cleared", 0},
        {"ctrl_c_ax", 0x1234},
    };
    for (const auto& e : expected)
        EXPECT_EQ(run.SeamNumber(e.Key), e.Value) << e.Key;

    uint32_t psp = run.SeamNumber("psp_segment");
    EXPECT_EQ(run.SeamNumber("dta"), psp << 16 | 0x80) << "ES:BX from DOS";
    EXPECT_EQ(run.SeamNumber("far_pointer") >> 16, psp) << "an object of the program is at its own segment";
    EXPECT_EQ(run.Seam.at("copied_to"), "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
    EXPECT_EQ(run.Seam.at("copied_from"), "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
    for (const char* vector : {"00", "1B", "23", "24"}) {
        uint32_t handler = run.SeamNumber(std::string("handler_") + vector);
        EXPECT_EQ(run.SeamNumber(std::string("vector_") + vector), handler) << "vector " << vector << "h";
        EXPECT_EQ(handler >> 16, psp) << "handler " << vector << "h";
    }
    EXPECT_EQ(run.Number("exit"), 0x0000u);
    ExpectVectorsGivenBack(run);
}

// A critical error fails the DOS call where DOS allows it (bit 3 of AH);
// elsewhere DOS is let abort (2), which ends the program without its own
// end, so 00h and 1Bh are put back first. Retry could repeat for ever and
// ignore would report a failed call as done.
TEST(DosSeam, CriticalErrorAnswersWhatDosAllows)
{
    const DosRunOutcome& run = SeamRuns()[0];
    ASSERT_EQ(run.Error, "");
    ASSERT_FALSE(run.Seam.empty()) << "SEAM.TXT was not written";
    struct {
        const char* Ah;
        uint32_t Answer;
        uint32_t GivenBack;
    } const cases[] = {
        {"00", 2, 1}, {"08", 3, 0}, {"10", 2, 1}, {"20", 2, 1}, {"30", 2, 1}, {"39", 3, 0},
    };
    for (const auto& c : cases) {
        std::string ah = c.Ah;
        EXPECT_EQ(run.SeamNumber("critical_al_" + ah), c.Answer) << "AH " << ah << "h";
        EXPECT_EQ(run.SeamNumber("critical_back_" + ah), c.GivenBack) << "AH " << ah << "h: 00h and 1Bh";
        EXPECT_EQ(run.SeamNumber("critical_kept_" + ah), 1u) << "AH " << ah << "h: BX and ES";
    }
}

TEST(DosSeam, DivideErrorIsRunTimeError200AtTheDivision)
{
    const DosRunOutcome& run = SeamRuns()[1];
    ASSERT_EQ(run.Error, "");
    uint32_t at = run.SeamNumber("divide_at");
    ASSERT_NE(at, 0xFFFFFFFFu) << "SEAM.TXT was not written";
    char line[40];
    std::snprintf(line, sizeof line, "Runtime error 200 at %04X:%04X.", at >> 16, at & 0xFFFF);
    EXPECT_NE(ScreenText(run.Final).find(line), std::string::npos) << "no \"" << line << "\" in\n"
                                                                    << ScreenText(run.Final);
    EXPECT_EQ(run.SeamNumber("error_interrupts_on"), 1u);
    EXPECT_EQ(run.SeamNumber("error_own_stack"), 1u) << "SS is not the program's segment";
    EXPECT_EQ(run.Number("exit"), 200u);
    ExpectVectorsGivenBack(run);
}

TEST(DosSeam, FullHeapIsRunTimeError203)
{
    const DosRunOutcome& run = SeamRuns()[2];
    ASSERT_EQ(run.Error, "");
    EXPECT_EQ(run.SeamNumber("mode"), static_cast<uint32_t>('H'));
    EXPECT_NE(ScreenText(run.Final).find("Runtime error 203 at "), std::string::npos) << ScreenText(run.Final);
    EXPECT_EQ(run.Number("exit"), 203u);
    ExpectVectorsGivenBack(run);
}

}  // namespace
