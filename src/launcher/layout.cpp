// Where the list menus go: the main menu's and a submenu's window and
// buttons for any number of them (the placing of a list is launcher.h's).
#include "launcher/launcher.h"

// Between the title window (rows 1 to 3) and the screen's row 24 a list has
// room for seven buttons and Quit; more scroll through those seven places.
static const uint8_t ListPlaces = 7;

static uint8_t ShownOf(uint8_t count)
{
    return count < ListPlaces ? count : ListPlaces;
}

// The frame's bottom - top: Quit's row, its shadow's and the border below.
static uint8_t HeightOf(uint8_t shown)
{
    return static_cast<uint8_t>(ListQuitRow(shown) + 2);
}

void LayOutMainMenu(uint8_t games, TMenuLayout& layout)
{
    uint8_t shown = ShownOf(games);
    uint8_t height = HeightOf(shown);
    layout = TMenuLayout{6, static_cast<uint8_t>(24 - height), 70, height, 4, ListQuitRow(shown), shown};
}

void LayOutSubmenu(uint8_t choices, uint8_t widest, TMenuLayout& layout)
{
    uint8_t shown = ShownOf(choices);
    uint8_t height = HeightOf(shown);
    if (widest > MaxSubmenuCaption)
        widest = MaxSubmenuCaption;
    // Four blank columns either side of the caption and its shadow, 38 at
    // least as in the built-in submenus; the shadow falls two columns left
    // of the frame and one row below, so the frame stays within columns 3
    // to 78 and rows 4 to 24.
    uint8_t interior = static_cast<uint8_t>(widest + 9 > 38 ? widest + 9 : 38);
    uint8_t frameWidth = static_cast<uint8_t>(interior + 2);
    layout = TMenuLayout{static_cast<uint8_t>((80 - frameWidth) / 2 + 1),
                         static_cast<uint8_t>(4 + (21 - height - 1) / 2),
                         static_cast<uint8_t>(frameWidth - 1),
                         height,
                         static_cast<uint8_t>((interior - widest - 1) / 2 + 1),
                         ListQuitRow(shown),
                         shown};
}
