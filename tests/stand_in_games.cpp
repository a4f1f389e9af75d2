#include "stand_in_games.h"
#include <vector>
#include "launcher/launcher.h"
#include "screen/boxes.h"
#include "winstack/winstack.h"

int StandInGame = -1;
int StandInChoice = -1;

namespace {

// A caption centred in `width` characters, as the games table pads them.
std::string Padded(const std::string& name, size_t width)
{
    size_t left = (width - name.size()) / 2;
    return std::string(left, ' ') + name + std::string(width - left - name.size(), ' ');
}

TextRef TextOf(const std::string& text)
{
    return TextRef{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint8_t>(text.size())};
}

std::vector<std::string> Captions, Hints;
std::vector<Game> StandIns;

void StandInEntry()
{
    StandInGame = MainMenu->Selected;
    static const std::string quit = Padded("Quit", 26), title = " STAND-IN ";
    TMenuLayout layout;
    LayOutSubmenu(StandInChoices, 26, layout);
    TButtonMenu* menu = NewButtonMenu(StandInChoices + 1, 1);
    std::vector<std::string> captions;
    for (int i = 0; i < StandInChoices; ++i)
        captions.push_back(Padded("Choice " + std::to_string(i + 1), 26));
    for (int i = 0; i < StandInChoices; ++i)
        InsertButton(menu, NewSchemeButton(TextOf(captions[i]), layout.ButtonColumn, ListRow(static_cast<uint8_t>(i))));
    InsertButton(menu, NewSchemeButton(TextOf(quit), layout.ButtonColumn, layout.QuitRow));
    menu->ScrollCount = StandInChoices;
    menu->ShownCount = layout.Shown;
    OpenWindow(layout.Column, layout.Row, layout.RightMinusLeft, layout.BottomMinusTop, 15, Scheme.WindowBack,
               Scheme.WindowShadows, DoubleFrame, TextOf(title));
    RunMenu(0, menu);
    CloseWindow();
    StandInChoice = menu->Cancelled ? -1 : menu->Selected;
    DisposeButtonMenu(menu);
}

}  // namespace

void UseStandInGames(int count)
{
    StandInGame = StandInChoice = -1;
    Captions.clear();
    Hints.clear();
    StandIns.clear();
    for (int i = 0; i < count; ++i) {
        Captions.push_back(Padded("Game " + std::to_string(i + 1), 28));
        Hints.push_back(std::string(i % 3 == 0 ? "a stand-in with a longer hint " : "stand-in ") +
                        std::to_string(i + 1));
    }
    for (int i = 0; i < count; ++i)
        StandIns.push_back(Game{TextOf(Captions[i]), TextOf(Hints[i]), StandInEntry});
    MainGames = count == 0 ? nullptr : StandIns.data();
    MainGameCount = static_cast<uint8_t>(count);
}
