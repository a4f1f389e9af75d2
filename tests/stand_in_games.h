// Stand-in games for the main menu, any number of them in place of the games
// table (through MainGames): game i is captioned "Game i+1", and its entry
// opens a submenu of twenty choices laid out by LayOutSubmenu, as an entry
// of the user's games would, and returns when one is chosen or Quit or Esc.
#pragma once
#include <string>

// Puts `count` stand-in games on the main menu; 0 gives the games table back.
void UseStandInGames(int count);
constexpr int StandInChoices = 20;
extern int StandInGame;    // the stand-in game whose entry ran last, -1 for none
extern int StandInChoice;  // the button chosen in its submenu (Quit is 20), -1 after Esc
