// The games as the tests know them, written once and apart from the
// launcher's own table, so that a wrong row there still fails: the unit and
// flow tests, the fuzzer, the screen tool, the DOS tests and the terminal
// tests (which read the captions and files of this table, helpers.sh) all
// take their lists from here. In main-menu order: each game's caption, the
// files its entry tests, and what it may run with which command tails; Quit
// is the button after them. Then the submenus' captions, every choice with
// its literal command tails, and the keys that reach a button by caption.
#pragma once
#include <stdint.h>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "bios_keys.h"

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
    std::string Hint;                 // shown beside its button (the last text of its row, helpers.sh)
};

inline const std::vector<TestGame> TestGames = {
    {"Prince Of Persia 1", {}, {{"PRINCE.EXE", "ZULBRAN"}}, "Активира специалните клавиши"},
    {"Wing Commander 1-2", {}, {{"WC.EXE", "Pelmor -k"}, {"SO.EXE", "Pelmor -k"}, {"WC2.EXE", "Pelmor -k"}},
     "Не намаляват щитовете"},
    {"Commander Keen 4-6", {},
     {{"KEEN4.EXE", " /TEDLEVEL ", 1, 18}, {"KEEN5.EXE", " /TEDLEVEL ", 1, 13}, {"KEEN6.EXE", " /TEDLEVEL ", 1, 18}},
     "Зарежда ниво по избор"},
    {"Wolfenstein 3D", {}, {{"WOLF6E.EXE", " /TEDLEVEL ", 0, 59}}, "Зарежда ниво по избор"},
    {"Spear Of Destiny", {}, {{"WOLF.EXE", " /TEDLEVEL ", 0, 20}}, "Зарежда ниво по избор"},
    {"Down Rider", {"DR.COM"}, {{"DR.EXE", " ", 0, 11}}, "Зарежда ниво по избор"},
    {"Doom 1-2", {},
     {{"DOOM.EXE", " -DEVPARM -WARP 1 ", 1, 9}, {"DOOM.EXE", " -DEVPARM -WARP 2 ", 1, 9},
      {"DOOM.EXE", " -DEVPARM -WARP 3 ", 1, 9}, {"DOOM2.EXE", " -DEVPARM -WARP ", 1, 32}},
     "Зарежда ниво по избор"},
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

// The games the main menu shows at once: seven at most, the rest scroll
// through their places.
inline int MainMenuShown()
{
    return QuitIndex < 7 ? QuitIndex : 7;
}

// The main menu's window ends on row 24 and grows upwards with the games it
// shows, two rows a game: the row of its top border, which holds its title.
inline int MainMenuTitleRow()
{
    return 19 - 2 * MainMenuShown();
}

// The screen rows of the main menu's button places, the games' and Quit's.
inline std::vector<int> MainMenuButtonRows()
{
    std::vector<int> rows;
    int first = 21 - 2 * MainMenuShown();
    for (int i = 0; i < MainMenuShown(); ++i)
        rows.push_back(first + 2 * i);
    rows.push_back(22);
    return rows;
}

// A submenu: the caption of the button that opens it (its game's, or a choice
// of another submenu), its window's title, and its buttons' captions in
// order, without the padding, Quit last. One line a submenu (helpers.sh).
struct TestSubmenu {
    std::string Opener, Title;
    std::vector<std::string> Captions;
};

inline const std::vector<TestSubmenu> TestSubmenus = {
    {"Wing Commander 1-2", " WING COMMANDER ", {"Wing Commander 1", "Wing Commander 1 SO", "Wing Commander 2", "Quit"}},
    {"Commander Keen 4-6", " COMMANDER KEEN 4-6 ", {"Commander Keen 4", "Commander Keen 5", "Commander Keen 6", "Quit"}},
    {"Wolfenstein 3D", " WOLFENSTEIN 3D ", {"Escape From Wolfenstein", "Operetion: Eisenfaust", "Die, Fuhrer, Die!", "A Dark Secret", "Trail Of The Madman", "Confrontation", "Quit"}},
    {"Doom 1-2", " DOOM 1-2 ", {"Doom 1", "Doom 2", "Quit"}},
    {"Doom 1", " DOOM 1 ", {"Knee - Deep in the Dead", "The Shores of Hell", "Inferno", "Quit"}},
};

// Every choice that starts a game: the captions chosen from the main menu on
// (the game's button, then each submenu's), the file tested and the program
// run, the level dialog (1 to Levels, with its title; 0: none), and the
// command tails, written out, at level 1 and at the last level (the one tail
// where there is no dialog). Note: a window that waits for any key before the
// game starts, after the level (the Prince Of Persia keys, the Doom note).
struct TestChoice {
    std::vector<std::string> Path;
    std::string Tested, Program;
    int Levels;
    std::string LevelTitle, TailAtFirst, TailAtLast;
    bool Note;
};

inline const std::vector<TestChoice> TestChoices = {
    {{"Prince Of Persia 1"}, "PRINCE.EXE", "PRINCE.EXE", 0, "", "ZULBRAN", "ZULBRAN", true},
    {{"Wing Commander 1-2", "Wing Commander 1"}, "WC.EXE", "WC.EXE", 0, "", "Pelmor -k", "Pelmor -k", false},
    {{"Wing Commander 1-2", "Wing Commander 1 SO"}, "SO.EXE", "SO.EXE", 0, "", "Pelmor -k", "Pelmor -k", false},
    {{"Wing Commander 1-2", "Wing Commander 2"}, "WC2.EXE", "WC2.EXE", 0, "", "Pelmor -k", "Pelmor -k", false},
    {{"Commander Keen 4-6", "Commander Keen 4"}, "KEEN4.EXE", "KEEN4.EXE", 18, " COMMANDER KEEN 4 ", " /TEDLEVEL 1", " /TEDLEVEL 18", false},
    {{"Commander Keen 4-6", "Commander Keen 5"}, "KEEN5.EXE", "KEEN5.EXE", 13, " COMMANDER KEEN 5 ", " /TEDLEVEL 1", " /TEDLEVEL 13", false},
    {{"Commander Keen 4-6", "Commander Keen 6"}, "KEEN6.EXE", "KEEN6.EXE", 18, " COMMANDER KEEN 6 ", " /TEDLEVEL 1", " /TEDLEVEL 18", false},
    // Wolfenstein counts its levels across the episodes, from 0.
    {{"Wolfenstein 3D", "Escape From Wolfenstein"}, "WOLF6E.EXE", "WOLF6E.EXE", 10, " WOLFENSTEIN 3D ", " /TEDLEVEL 0", " /TEDLEVEL 9", false},
    {{"Wolfenstein 3D", "Operetion: Eisenfaust"}, "WOLF6E.EXE", "WOLF6E.EXE", 10, " WOLFENSTEIN 3D ", " /TEDLEVEL 10", " /TEDLEVEL 19", false},
    {{"Wolfenstein 3D", "Die, Fuhrer, Die!"}, "WOLF6E.EXE", "WOLF6E.EXE", 10, " WOLFENSTEIN 3D ", " /TEDLEVEL 20", " /TEDLEVEL 29", false},
    {{"Wolfenstein 3D", "A Dark Secret"}, "WOLF6E.EXE", "WOLF6E.EXE", 10, " WOLFENSTEIN 3D ", " /TEDLEVEL 30", " /TEDLEVEL 39", false},
    {{"Wolfenstein 3D", "Trail Of The Madman"}, "WOLF6E.EXE", "WOLF6E.EXE", 10, " WOLFENSTEIN 3D ", " /TEDLEVEL 40", " /TEDLEVEL 49", false},
    {{"Wolfenstein 3D", "Confrontation"}, "WOLF6E.EXE", "WOLF6E.EXE", 10, " WOLFENSTEIN 3D ", " /TEDLEVEL 50", " /TEDLEVEL 59", false},
    {{"Spear Of Destiny"}, "WOLF.EXE", "WOLF.EXE", 21, " SPEAR OF DESTINY ", " /TEDLEVEL 0", " /TEDLEVEL 20", false},
    // Tested as DR.COM, run as DR.EXE; the dialog names the game Dawn Rider.
    {{"Down Rider"}, "DR.COM", "DR.EXE", 12, " DAWN RIDER ", " 0", " 11", false},
    {{"Doom 1-2", "Doom 1", "Knee - Deep in the Dead"}, "DOOM.EXE", "DOOM.EXE", 9, " DOOM 1 Епизод 1 ", " -DEVPARM -WARP 1 1", " -DEVPARM -WARP 1 9", true},
    {{"Doom 1-2", "Doom 1", "The Shores of Hell"}, "DOOM.EXE", "DOOM.EXE", 9, " DOOM 1 Епизод 2 ", " -DEVPARM -WARP 2 1", " -DEVPARM -WARP 2 9", true},
    {{"Doom 1-2", "Doom 1", "Inferno"}, "DOOM.EXE", "DOOM.EXE", 9, " DOOM 1 Епизод 3 ", " -DEVPARM -WARP 3 1", " -DEVPARM -WARP 3 9", true},
    {{"Doom 1-2", "Doom 2"}, "DOOM2.EXE", "DOOM2.EXE", 32, " DOOM 2 ", " -DEVPARM -WARP 1", " -DEVPARM -WARP 32", true},
};

// --- keys that reach a button by its caption --------------------------------

using KeyList = std::vector<uint16_t>;

inline KeyList operator+(KeyList a, const KeyList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a way to a game that this table does not have types instead of its
// keys: scan code FFh, which a keyboard sends only for an overrun and the
// BIOS never hands out, apart from the DOS tests' marks (FFFEh, FFFFh). A
// case whose keys hold it is left out (UsesAbsentGame), so that taking a
// game out of the table takes its cases with it.
inline const uint16_t AbsentGameKey = 0xFF00;

inline bool UsesAbsentGame(const KeyList& keys)
{
    for (uint16_t key : keys)
        if (key == AbsentGameKey)
            return true;
    return false;
}

// The submenu that the button `opener` opens, or null.
inline const TestSubmenu* SubmenuOf(const std::string& opener)
{
    for (const TestSubmenu& menu : TestSubmenus)
        if (menu.Opener == opener)
            return &menu;
    return nullptr;
}

// A button's index in the submenu that `opener` opens; -1 for none.
inline int ChoiceIndex(const std::string& opener, const std::string& caption)
{
    if (const TestSubmenu* menu = SubmenuOf(opener))
        for (size_t i = 0; i < menu->Captions.size(); ++i)
            if (menu->Captions[i] == caption)
                return static_cast<int>(i);
    return -1;
}

// Downs and Enter on the main menu's button with this caption, a game's or
// "Quit".
inline KeyList ChooseGame(const std::string& caption)
{
    int index = caption == "Quit" ? QuitIndex : GameIndex(caption);
    if (index < 0)
        return {AbsentGameKey};
    return KeyList(static_cast<size_t>(index), Key::Down) + KeyList{Key::Enter};
}

// Downs to the main menu's button with this caption: ChooseGame without its Enter.
inline KeyList DownsToGame(const std::string& caption)
{
    KeyList keys = ChooseGame(caption);
    if (!UsesAbsentGame(keys))
        keys.pop_back();
    return keys;
}

// Downs and Enter on the button `caption` of the submenu that the button
// `opener` opens. A submenu without that button is a mistake in the case,
// not a game taken out: it ends the program with the reason.
inline KeyList ChooseIn(const std::string& opener, const std::string& caption)
{
    if (!SubmenuOf(opener))
        return {AbsentGameKey};
    int index = ChoiceIndex(opener, caption);
    if (index < 0) {
        std::fprintf(stderr, "the test table's submenu of \"%s\" has no button \"%s\"\n", opener.c_str(),
                     caption.c_str());
        std::abort();
    }
    return KeyList(static_cast<size_t>(index), Key::Down) + KeyList{Key::Enter};
}

// The keys from the main menu's first button through the captions of a path:
// the game's button, then each submenu's.
inline KeyList KeysTo(const std::vector<std::string>& path)
{
    KeyList keys;
    for (size_t i = 0; i < path.size(); ++i)
        keys = keys + (i == 0 ? ChooseGame(path[0]) : ChooseIn(path[i - 1], path[i]));
    return keys;
}

// Ups from the game's button in the main menu to the first button.
inline KeyList UpsToFirstFrom(const std::string& caption)
{
    int index = GameIndex(caption);
    if (index < 0)
        return {AbsentGameKey};
    return KeyList(static_cast<size_t>(index), Key::Up);
}
