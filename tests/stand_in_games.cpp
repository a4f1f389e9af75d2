#include "stand_in_games.h"
#include <filesystem>
#include <fstream>

namespace {

// A caption centred in `width` characters, as the launcher centres them.
std::string Padded(const std::string& name, size_t width)
{
    size_t left = (width - name.size()) / 2;
    return std::string(left, ' ') + name + std::string(width - left - name.size(), ' ');
}

bool HasSubmenu(int game)
{
    return game == 1 || game == 2 || game == 23;
}

}  // namespace

std::string StandInMenu(int count)
{
    std::string text;
    for (int g = 1; g <= count; ++g) {
        std::string n = std::to_string(g);
        text += "[game]\ncaption = Game " + n + "\nhint = " + (g % 3 == 1 ? "a stand-in with a longer hint " : "stand-in ") +
                n + "\nrun = G" + n + ".EXE\ntail = \" " + n + "\"\n";
        if (!HasSubmenu(g))
            continue;
        text += "menu = \" STAND-IN \"\nquit = \"" + Padded("Quit", 26) + "\"\n";
        for (int c = 1; c <= StandInChoices; ++c) {
            std::string choice = std::to_string(c);
            text += "[choice]\ncaption = \"" + Padded("Choice " + choice, 26) + "\"\ntail = \" " + n + " " + choice + "\"\n";
            if (c == StandInChoices)
                text += "run = G" + n + "C" + choice + ".EXE\n";
        }
    }
    return text;
}

void UseStandInGames(const std::string& folder, int count)
{
    if (count == 0) {
        std::filesystem::remove(folder + "/KALDRO.INI");
        return;
    }
    std::ofstream(folder + "/KALDRO.INI", std::ios::binary) << StandInMenu(count);
    for (int g = 1; g <= count; ++g)
        std::ofstream(folder + "/G" + std::to_string(g) + ".EXE") << "stand-in";
}
