// The DOS test flows: the four DOSBox adapters, the ways through the launcher
// with their keys and marks, and the runs of the whole suite, made once.
#pragma once
#include <string>
#include <vector>
#include "dosbox_run.h"
#include "emulated_run.h"

struct DosAdapter {
    std::string Name;     // as in a test's name
    std::string Machine;  // DOSBox's machine
    Adapter Emulated;
};
const std::vector<DosAdapter>& Adapters();

enum class Ending { Farewell, Game, Refused };

struct Flow {
    std::string Name;
    std::vector<uint16_t> Script;      // keys and marks
    std::vector<std::string> Missing;  // executables left out of the games folder
    Ending Ends;
    std::string Runs;   // the executable run (or refused)
    std::string Tail;   // its command tail
    int StartMode = -1;  // a video mode set before the launcher starts
    std::string GameMode = {};  // how the stand-in game ends (game.cpp), "" as usual
    int StartRowIn50Rows = 0;  // started in the 8x8 font with the cursor on this row (from 1), or 0
    std::string MenuFile = {};  // a user's KALDRO.INI beside the games, or none
    bool StartWithEspSet = false;  // started with ESP's upper half set
};
const std::vector<Flow>& Flows();
int FlowIndexOf(const std::string& name);

struct FlowCase {
    int AdapterIndex;
    int FlowIndex;
};
std::vector<FlowCase> FlowCases();
std::string CaseName(const FlowCase& c);

struct FlowRun {
    DosRunOutcome Dos;
    EmulatedOutcome Emulated;
};
// The first call makes every run of the suite.
const FlowRun& FlowRunOf(const FlowCase& c);
const DosRunOutcome& AloneRunOf(int adapterIndex);  // the stand-in run without the launcher
// The stand-in alone and the Prince flow with an environment of about 1 KB
// more, on the first adapter.
const DosRunOutcome& LongEnvironmentRunOf(bool underTheLauncher);
const int LongEnvironmentBytes = 1024;

// What a game loses to the launcher, as a user would measure it: the
// stand-in's largest free block run alone, less the same under the
// launcher; of it, the launcher's environment block, and the rest its own
// part (its block and the two memory control blocks).
struct GameMemory {
    std::string Error;  // why there is no figure; empty when there is
    uint32_t Lost = 0, Environment = 0, Own = 0;
};
GameMemory MemoryTheGameLoses(const DosRunOutcome& alone, const DosRunOutcome& under);

// Where the dos build is; set by main.
extern std::string DosBuildFolder;

// The suite's figures, printed after the tests when the runs were made.
void PrintFigures();
void RemoveRuns();
