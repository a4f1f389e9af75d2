// Stand-in games for the main menu, any number of them, from a menu file
// (KALDRO.INI) written into a test's games folder: game n is captioned
// "Game n" and runs Gn.EXE with the tail " n", except games 1, 2 and 23,
// whose submenus have twenty choices ("Choice c", running Gn.EXE with
// " n c"; choice 20's program is missing), laid out as the launcher lays out
// any submenu.
#pragma once
#include <string>

constexpr int StandInChoices = 20;
// The menu file of `count` stand-in games.
std::string StandInMenu(int count);
// Puts `count` stand-in games into `folder`: their menu file and programs;
// 0 takes the menu file away, which gives the built-in games back.
void UseStandInGames(const std::string& folder, int count);
