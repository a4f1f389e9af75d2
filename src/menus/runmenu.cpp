#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "screen/console.h"

// The view from button `first` on, within the list: the buttons that come
// into it take the places' rows, every second row from the first place's,
// which the button shown first so far holds.
static void ShowFrom(TButtonMenu* menu, uint8_t first)
{
    TButton** places = menu->Buttons + first;
    uint8_t row = menu->Buttons[menu->FirstShown]->Row;
    menu->FirstShown = first;
    for (uint8_t k = 0; k < menu->ShownCount; ++k, row = static_cast<uint8_t>(row + 2))
        places[k]->Row = row;
}

// Moves a scrolling menu's view as little as shows the current button; true
// when it moved. The view stays within the list: it starts at 0 and a move
// puts the current button at its top or bottom.
static bool ShowSelected(TButtonMenu* menu)
{
    uint8_t selected = menu->Selected;
    if (!Scrolls(menu) || selected >= menu->ScrollCount)
        return false;
    uint8_t first = menu->FirstShown;
    if (selected < first)
        first = selected;
    else if (static_cast<uint8_t>(selected - first) >= menu->ShownCount)
        first = static_cast<uint8_t>(selected - menu->ShownCount + 1);
    if (first == menu->FirstShown)
        return false;
    ShowFrom(menu, first);
    return true;
}

void RunMenu(uint8_t start, TButtonMenu* menu)
{
    int16_t last = static_cast<int16_t>(menu->ButtonCount - 1);
    uint8_t windowAttr = ConsoleAttr;  // what a scrolled view's blanks take
    menu->Selected = start <= last ? start : 0;
    ShowSelected(menu);
    DrawMenu(menu, false);  // the menu's window has just been opened
    menu->Cancelled = false;
    HighlightButton(true, menu);
    for (;;) {
        KeyCode key = ReadKeyCode();
        if (key == KeyEsc) {
            menu->Cancelled = true;
            return;
        }
        if (key == KeyEnter || key == KeySpace) {
            PressButton(menu);
            return;
        }
        // One cyclic list in insertion order, whatever the layout; the index
        // is 8 bits wide like Selected. Home, End and the pages stop at the ends.
        int16_t to = menu->Selected;
        if (key == KeyUp || key == KeyLeft)
            to = static_cast<int16_t>(to == 0 ? last : to - 1);
        else if (key == KeyDown || key == KeyRight)
            to = static_cast<int16_t>(to == last ? 0 : to + 1);
        else if (!Scrolls(menu))
            continue;
        else if (key == KeyHome)
            to = 0;
        else if (key == KeyEnd)
            to = last;
        else if (key == KeyPgUp) {
            to = static_cast<int16_t>(to - menu->ShownCount);
            if (to < 0)
                to = 0;
        } else if (key == KeyPgDn) {
            to = static_cast<int16_t>(to + menu->ShownCount);
            if (to > last)
                to = last;
        } else
            continue;
        HighlightButton(false, menu);
        menu->Selected = static_cast<uint8_t>(to);
        if (ShowSelected(menu)) {
            ConsoleAttr = windowAttr;
            DrawMenu(menu);
        }
        HighlightButton(true, menu);
    }
}
