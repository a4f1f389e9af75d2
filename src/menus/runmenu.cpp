/*
 * Draws the whole menu once, then lets arrow keys redraw just captions, leaving the outcome in the
 * menu's Selected and Cancelled.
 */
#include "keyboard/keyboard.h"
#include "menus/menus.h"

void RunMenu(uint8_t start, TButtonMenu* menu)
{
    int16_t last = static_cast<int16_t>(menu->ButtonCount - 1);
    DrawMenu(menu);
    // An empty menu makes last -1, so Selected becomes 0 and HighlightButton ends in run-time
    // error 213.
    menu->Selected = start <= last ? start : 0;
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
        // is 8 bits wide like Selected.
        if (key == KeyUp || key == KeyLeft) {
            // HighlightButton acts on Selected, so the old caption must turn plain before the
            // index moves.
            HighlightButton(false, menu);
            menu->Selected = static_cast<uint8_t>(menu->Selected == 0 ? last : menu->Selected - 1);
            HighlightButton(true, menu);
        } else if (key == KeyDown || key == KeyRight) {
            HighlightButton(false, menu);
            // With eight buttons, last is 7: Down goes from 3 to 4 and from 7 to 0.
            menu->Selected = static_cast<uint8_t>(menu->Selected == last ? 0 : menu->Selected + 1);
            HighlightButton(true, menu);
        }
    }
}
