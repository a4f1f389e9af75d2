// The same script on the host's emulated PC: the launcher started on the screen
// the DOS run started on, the same games folder, a mark taken at every point
// where the DOS driver takes one. What DOSBox saved is compared with this.
#pragma once
#include <map>
#include <vector>
#include "dosbox_run.h"
#include "platform/host/emulated/emulated_pc.h"

struct EmulatedOutcome {
    std::map<int, SavedScreen> Screens;  // by mark number, as the DOS run numbers them
    std::map<int, std::vector<uint8_t>> Fonts;  // block 0 in plane 2's layout; empty: no user font
    std::map<int, int> FontHeights;       // the loaded font's lines per glyph
    SavedScreen Final, Last;
    std::vector<ExecRequest> Executions;
    int ExitCode = -1;  // -2: still waiting for a key after the last one
};

EmulatedOutcome RunOnEmulatedPc(Adapter adapter, const DosRunPlan& plan, const DosRunOutcome& dos);
