// The games as the tests know them, written once: the unit and flow tests,
// the fuzzer, the screen tool, the DOS tests and the terminal tests (which
// read the file names of this table, helpers.sh) all take their lists from
// here. In main-menu order: each game's caption, the files its entry tests,
// and what it may run with which command tails. Quit is the button after them.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

// A program a game may run, and the tails it may give it: Head followed by
// each number from First to Last, or Head alone when Last is below First.
struct TestRun {
    std::string Program;
    std::string Head;
    int First = 0, Last = -1;
};

struct TestGame {
    std::string Caption;              // as its button shows it, without the padding
    std::vector<std::string> Tested;  // the files the entry looks for, where they are not the programs
    std::vector<TestRun> Runs;
};

inline const std::vector<TestGame> TestGames = {
    {"Prince Of Persia 1", {}, {{"PRINCE.EXE", "ZULBRAN"}}},
    {"Wing Commander 1-2", {}, {{"WC.EXE", "Pelmor -k"}, {"SO.EXE", "Pelmor -k"}, {"WC2.EXE", "Pelmor -k"}}},
    {"Commander Keen 4-6", {},
     {{"KEEN4.EXE", " /TEDLEVEL ", 1, 18}, {"KEEN5.EXE", " /TEDLEVEL ", 1, 13}, {"KEEN6.EXE", " /TEDLEVEL ", 1, 18}}},
    {"Wolfenstein 3D", {}, {{"WOLF6E.EXE", " /TEDLEVEL ", 0, 59}}},
    {"Spear Of Destiny", {}, {{"WOLF.EXE", " /TEDLEVEL ", 0, 20}}},
    {"Down Rider", {"DR.COM"}, {{"DR.EXE", " ", 0, 11}}},
    {"Doom 1-2", {},
     {{"DOOM.EXE", " -DEVPARM -WARP 1 ", 1, 9}, {"DOOM.EXE", " -DEVPARM -WARP 2 ", 1, 9},
      {"DOOM.EXE", " -DEVPARM -WARP 3 ", 1, 9}, {"DOOM2.EXE", " -DEVPARM -WARP ", 1, 32}}},
};

// Quit's index in the main menu: after the games.
inline const int QuitIndex = static_cast<int>(TestGames.size());

// Every file of a games folder that has all the games, in menu order.
inline std::vector<std::string> AllGameFiles()
{
    std::vector<std::string> files;
    auto add = [&](const std::string& name) {
        for (const std::string& f : files)
            if (f == name)
                return;
        files.push_back(name);
    };
    for (const TestGame& game : TestGames) {
        for (const std::string& tested : game.Tested)
            add(tested);
        for (const TestRun& run : game.Runs)
            add(run.Program);
    }
    return files;
}

// Every program and command tail the games may start.
inline std::set<std::pair<std::string, std::string>> AllowedRuns()
{
    std::set<std::pair<std::string, std::string>> runs;
    for (const TestGame& game : TestGames)
        for (const TestRun& run : game.Runs) {
            if (run.Last < run.First)
                runs.insert({run.Program, run.Head});
            for (int n = run.First; n <= run.Last; ++n)
                runs.insert({run.Program, run.Head + std::to_string(n)});
        }
    return runs;
}

// A game's index in the main menu, by its caption; -1 for none.
inline int GameIndex(const std::string& caption)
{
    for (size_t i = 0; i < TestGames.size(); ++i)
        if (TestGames[i].Caption == caption)
            return static_cast<int>(i);
    return -1;
}

// The main menu's window ends on row 24 and grows upwards with the games,
// two rows a game: the row of its top border, which holds its title.
inline int MainMenuTitleRow()
{
    return 19 - 2 * QuitIndex;
}

// The screen rows of the main menu's buttons, the games' and Quit's.
inline std::vector<int> MainMenuButtonRows()
{
    std::vector<int> rows;
    int first = 21 - 2 * QuitIndex;
    for (int i = 0; i < QuitIndex; ++i)
        rows.push_back(first + 2 * i);
    rows.push_back(22);
    return rows;
}
