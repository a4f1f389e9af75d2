// Running the DOS test driver in DOSBox, headless, or in DOSBox-X under Node,
// and reading back what it and the stand-in game saved. Each run has a folder
// of its own as drive C:, with KALDRO.COM, KTEST.COM, and GAME.COM under the
// games' names.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "video_state.h"

// A script item besides the BIOS key words: save the screen, save the font.
const uint16_t ScreenMark = 0xFFFF;
const uint16_t FontMark = 0xFFFE;

struct SavedScreen {
    std::vector<uint8_t> Cells;  // 4,000 bytes, empty when the file was not written
    ScreenTrailer State{};
};

// The emulator every run of the test program goes to, chosen by its main:
// Debian's DOSBox, or DOSBox-X (WebAssembly, from the npm package
// "emulators") under Node, through tests/dos/dosbox_x.js.
enum class Emulator { DosBox, DosBoxX };
extern Emulator DosEmulator;
extern std::string NodePackageFolder;  // node_modules/emulators, for DOSBox-X
const char* EmulatorName();           // "DOSBox" or "DOSBox-X", for messages

struct DosRunPlan {
    std::string Machine;             // the emulator's machine: vgaonly, ega, cga, hercules, ...
    std::string Program;             // what KTEST runs: KALDRO.COM, or a game alone
    std::vector<uint16_t> Script;    // keys and marks
    int StartMode = -1;              // a video mode KTEST sets first, or -1
    std::vector<std::string> Games;  // the names GAME.COM is copied under
    std::vector<std::string> Seams;  // the names SEAMTEST.COM is copied under
    std::string GameMode = {};       // GAMEMODE.TXT for GAME.COM (game.cpp), or none
    int StartRowIn50Rows = 0;        // KTEST loads the 8x8 font and puts the cursor on this row (from 1)
    bool StartWithEspSet = false;    // KTEST starts the program with ESP's upper half set
    int Cycles = 0;                  // the emulated processor's speed: 0 as fast as it goes
    std::string MenuFile = {};       // KALDRO.INI in the games folder, or none
    std::string CpuType = {};        // DOSBox-X's [cpu] cputype (8086, 80186, 286, 386), or its own
    std::string DosVersion = {};     // "2 11": the shell's "ver set" before anything runs
    // The autoexec runs Program itself, not KTEST, between two pictures of
    // the machine that SHOT86.COM takes: for a processor KTEST cannot run on.
    bool Direct = false;
    // Bytes of environment strings the autoexec sets besides the shell's own
    // (variables of up to 240 bytes), for a program with a long environment.
    int ExtraEnvironment = 0;
    bool Profile = false;  // KTEST samples the program's IP up to its first wait for a key
};

// SHOT86.COM's picture of the machine (shot86.s).
struct MachinePicture {
    std::vector<uint8_t> Vectors;  // 1,024 bytes, empty when the file was not written
    std::vector<uint8_t> Bios;     // 256 bytes from 0040:0000
    std::vector<uint8_t> Cells;    // 4,000 bytes of the text screen
};

struct DosRunOutcome {
    std::string Folder;
    std::string Error;  // why the run gave no result; empty when it did
    int Crashes = 0;    // DOSBox-X sessions of the run that crashed and ran again
    std::map<std::string, std::string> Result;  // RESULT.TXT
    std::map<std::string, std::string> Game;    // GAME.TXT, empty when no game ran
    std::map<std::string, std::string> Seam;    // SEAM.TXT, from SEAMTEST.COM
    SavedScreen Start, Final, Last;             // before the EXEC, after it, when keys ran out
    std::map<int, SavedScreen> Screens;         // by mark number, from 1
    std::map<int, std::vector<uint8_t>> Fonts;  // plane 2, 8,192 bytes, by mark number
    // A direct run's: the machine before and after the program, its exit
    // code as the shell saw it ("0", "1" or "2 or more") and, in DOSBox-X,
    // the console's text.
    MachinePicture Before, After;
    std::string ExitCode;
    std::string Console;
    std::vector<std::pair<uint16_t, uint16_t>> Samples;  // a profile's IP and CS, in the order taken

    uint32_t Number(const std::string& key) const;  // a hexadecimal RESULT.TXT value
    uint32_t GameNumber(const std::string& key) const;
    uint32_t SeamNumber(const std::string& key) const;
};

// What is missing to run the tests in the chosen emulator, or an empty text.
std::string DosBoxMissing(const std::string& dosBuild);

// Runs every plan in the chosen emulator, several at a time; the outcomes in
// plan order.
std::vector<DosRunOutcome> RunInDosBox(const std::vector<DosRunPlan>& plans, const std::string& dosBuild);

// Removes the run folders, unless KALDRO_KEEP_DOS_RUNS is set.
void RemoveRunFolders(const std::vector<DosRunOutcome>& outcomes);

// "name=value" lines of a result file, as the DOS test programs write them.
std::map<std::string, std::string> ReadValues(const std::filesystem::path& path);

// Each byte as two upper-case hexadecimal digits, as the result files hold
// bytes, and back.
std::string HexText(const std::string& bytes);
std::vector<uint8_t> HexBytes(const std::string& hex);
