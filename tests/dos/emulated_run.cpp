/*
 * Lets the launcher pull the script through a callback: each time it waits for input, the marks
 * that are due are taken and one key is typed. The DOS run must come first, since its outcome
 * supplies the folder and the starting screen. CurrentPc points at a PC local to the call and is
 * cleared before returning.
 */
#include "emulated_run.h"
#include "launcher/launcher.h"
#include "pc_test.h"

namespace {

SavedScreen ScreenOf(const EmulatedPc& pc)
{
    SavedScreen screen;
    screen.Cells = pc.ScreenCells();
    screen.State.Mode = pc.Mode();
    // The emulated PC counts from 1 and the saved state from 0, so column 1 is stored as 0.
    screen.State.CursorColumn = static_cast<uint8_t>(pc.CursorColumn() - 1);
    screen.State.CursorRow = static_cast<uint8_t>(pc.CursorRow() - 1);
    screen.State.CursorStart = pc.CursorStart();
    screen.State.CursorEnd = pc.CursorEnd();
    return screen;
}

}  // namespace

EmulatedOutcome RunOnEmulatedPc(Adapter adapter, const DosRunPlan& plan, const DosRunOutcome& dos)
{
    EmulatedOutcome outcome;
    EmulatedPc pc(adapter);
    CurrentPc = &pc;
    ResetSystemState();
    pc.DosFolder = dos.Folder;
    // The screen, mode and cursor the DOS run started on.
    pc.SetMode(dos.Start.State.Mode);
    for (size_t i = 0; i < dos.Start.Cells.size(); ++i)
        pc.Memory[pc.TextBase() + i] = dos.Start.Cells[i];
    Registers r{};
    // Rows is the last row's number: 24 for 25 rows, 49 for 50.
    if (dos.Start.State.Rows > 24) {  // 43 or 50 rows: the 8x8 font
        r.AX = 0x1112;
        pc.Interrupt(0x10, r);
        r = Registers{};
    }
    r.AH = 0x02;
    r.DL = dos.Start.State.CursorColumn;
    r.DH = dos.Start.State.CursorRow;
    pc.Interrupt(0x10, r);
    pc.Recording = false;

    size_t next = 0;
    int mark = 0;
    pc.WaitForInput = [&] {
        while (next < plan.Script.size()) {
            uint16_t item = plan.Script[next++];
            if (item == ScreenMark) {
                outcome.Screens[++mark] = ScreenOf(pc);
            } else if (item == FontMark) {
                // Both kinds of mark share one count: a screen mark, then a font mark, give
                // Screens[1] and Fonts[2].
                ++mark;
                if (pc.FontBlocks[0] == FontContent::User) {
                    outcome.Fonts[mark].assign(pc.FontGlyph(0), pc.FontGlyph(0) + 256 * 32);
                    outcome.FontHeights[mark] = pc.CharHeight;
                }
            } else {
                pc.TypeKey(item);
                return true;
            }
        }
        // Last stays empty if the launcher exits before the keys run out.
        outcome.Last = ScreenOf(pc);
        throw OutOfKeys{};
    };
    try {
        outcome.ExitCode = ExitCodeOf([] { LauncherMain(); });
    } catch (const OutOfKeys&) {
        outcome.ExitCode = -2;
    }
    pc.WaitForInput = nullptr;
    outcome.Final = ScreenOf(pc);
    outcome.Executions = pc.Executions;
    CurrentPc = nullptr;
    return outcome;
}
