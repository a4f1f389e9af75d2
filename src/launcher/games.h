// The games table: the main menu's games in menu order, each with its button
// and its entry, and what the entries offer: each submenu's choices with the
// program and the levels of each in the same row, and the games of one
// program and a level dialog. The main menu, its window and its dispatch are
// made from Games; adding a game is a row here (and its entry when it needs
// one of its own).
#pragma once
#include <stdint.h>
#include "system/text.h"

// A game of the main menu.
struct Game {
    TextRef Caption;  // 28 characters, a space at both ends for the highlight markers
    TextRef Hint;
    void (*Entry)();  // run when its button is chosen
};
extern const Game Games[];
extern const uint8_t GameCount;
extern const TextRef QuitCaption, QuitHint;  // the main menu's last button, after the games

// One button of a submenu and what choosing it starts.
struct GameChoice {
    TextRef Caption;
    uint8_t Row;          // in the submenu window's interior
    TextRef Executable;   // the program of this choice; empty where the entry's own is used
    uint8_t MaxLevel;     // the level dialog offers 1 to MaxLevel; 0: no level dialog
};

// A submenu: its window, its buttons in order, the last of them Quit.
struct Submenu {
    int16_t Capacity;     // the button menu's starting capacity
    uint8_t Column, Row, RightMinusLeft, BottomMinusTop;  // OpenWindow's window
    TextRef Title;
    uint8_t ButtonColumn;
    uint8_t Count;
    const GameChoice* Choices;
};
extern const Submenu WingCommanderMenu, KeenMenu, WolfensteinMenu, DoomMenu, Doom1Menu;

// A game of one program chosen straight from the main menu, with a level
// dialog: the command tail is TailHead and the level less one. Such a game is
// wholly in games.cpp: its LevelGame, its entry of one line and its row.
struct LevelGame {
    TextRef Tested;       // the file that must be there
    TextRef Executable;   // the program run
    uint8_t MaxLevel;     // the level dialog offers 1 to MaxLevel
    TextRef Title;        // the level dialog's
    TextRef TailHead;
};
// Tests the game's file, asks for the level and runs it; returns when the
// file is missing or the dialog is cancelled.
void PlayAtLevel(const LevelGame& game);
