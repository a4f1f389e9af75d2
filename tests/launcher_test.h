// Flow tests of the whole launcher: a games folder, scripted keys, and what the
// emulated PC saw each time the launcher waited for a key and when it ran a game.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "games_table.h"
#include "pc_test.h"

class LauncherTest : public PcTest {
protected:
    std::string Folder;

    // What the screen showed, and how much heap was in use, each time the
    // launcher waited for a key: Moments[k] is the state before key k.
    struct Moment {
        std::vector<uint8_t> Screen;
        uint16_t Heap;
    };
    std::vector<Moment> Moments;

    // The launcher's own state at the moment DOS was asked to run a game.
    struct AtExecution {
        uint8_t ConsoleAttr;
        uint16_t Heap;
        uint16_t WindowCount;
    };
    std::vector<AtExecution> AtExecutions;
    uint16_t ExecError = 0;  // what the emulated DOS answers a load-and-execute call
    std::function<void()> GameDoes;  // what the game does to the machine while it runs
    std::function<void(size_t)> BeforeKey;  // called with each key's index before it is typed

    std::vector<uint8_t> ScreenBefore;  // the screen the launcher started on
    std::vector<uint32_t> VectorsBefore;

    void SetUp() override;
    void TearDown() override;
    void RemoveGame(const std::string& name);

    // Runs the launcher on a fresh PC with this adapter and these keys.
    // Returns its exit code, or -2 when it was still waiting for a key after
    // the last one (-3, a failure, for keys to a game the test table lacks).
    int Run(const std::vector<uint16_t>& keys, Adapter adapter = Adapter::Vga);
};

// Screen cells of a saved screen, 1-based.
uint8_t CharIn(const std::vector<uint8_t>& screen, int column, int row);
uint8_t AttrIn(const std::vector<uint8_t>& screen, int column, int row);
std::string TextIn(const std::vector<uint8_t>& screen, int row, int left, int right);

// Key sequences (those that reach a button by its caption are the test
// table's: ChooseGame, ChooseIn, KeysTo).
std::vector<uint16_t> Downs(int n);
std::vector<uint16_t> Digits(const std::string& digits);
std::vector<uint16_t> MainChoice(int index);  // Downs and Enter in the main menu, by position
std::vector<uint16_t> UpsTo(int index);       // from the main menu's first button, up past Quit to `index`

// True, with a note, when the keys lead to a game the test table does not
// have: the case is left out.
bool LeftOut(const std::vector<uint16_t>& keys, const std::string& name);

// The index of the highlighted button (the one showing 10h at its first cell)
// among buttons in `column` at `rows`, or -1.
int Highlighted(const std::vector<uint8_t>& screen, int column, const std::vector<int>& rows);

extern const std::vector<std::string> AllGames;
extern const std::vector<int> MainMenuRows;  // screen rows of the main menu's buttons
bool ShowsMainMenu(const std::vector<uint8_t>& screen);
