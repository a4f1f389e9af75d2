// Buttons and button menus: owns the buttons with their own copies of caption
// and hint, the menus that own their buttons, the drawing of both and the
// selection loop. Where a drawing lands is the console's; keys come from the keyboard.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "system/text.h"

// A caption on one row of the console window with a half-block shadow right of
// and beneath it and an optional hint further right. Caption and Hint are heap
// blocks of a length byte and that many characters; an empty text has no block.
struct TButton {
    uint8_t* Caption;      // by custom " ... ": the two end cells carry the selection marks
    uint8_t* Hint;         // " " draws no hint
    uint8_t Column, Row;   // caption's first cell, 1-based, relative to the console window
    uint8_t NormalAttr;    // caption while not selected
    uint8_t ShadeAttr;     // the shadow, and the blanks of the press animation
    uint8_t SelectedAttr;  // caption while selected and while pressed
    uint8_t HintAttr;

    // The argument order puts the hint attribute before the selected one.
    TButton(TextRef caption, TextRef hint, uint8_t column, uint8_t row, uint8_t normalAttr,
            uint8_t shadeAttr, uint8_t hintAttr, uint8_t selectedAttr);
    TButton(const TButton&) = delete;
    TButton& operator=(const TButton&) = delete;
    // Frees the caption and hint blocks; delete then gives the button back.
    virtual ~TButton();

    static void* operator new(decltype(sizeof 0) bytes);
    static void operator delete(void* block, decltype(sizeof 0) bytes);
};

const int16_t MaxButtonSlots = 16380;

// An ordered list that owns its buttons, with the outcome of RunMenu.
// 0 <= ButtonCount <= Capacity <= MaxButtonSlots.
//
// A menu scrolls when more buttons than its window holds take turns in the
// same places: the first ScrollCount buttons share ShownCount places, every
// second row from the first (a button's row and its shadow's), and button
// FirstShown + k shows in place k. The menu is made with the first
// ShownCount buttons in the places; moving the view gives the buttons that
// come into view the places' rows (a scrolled button's Row is where it shows
// or last showed). The buttons after ScrollCount stay where they are (a Quit
// below the list). The row above the first place and the row below the last
// place's shadow stay free: they hold the marks 1Eh (more above) and 1Fh
// (more below), centred on the first shown caption. ShownCount >=
// ScrollCount, as a new menu has it (both 0), is no scrolling: every button
// in its own place. To make a menu scroll, set ScrollCount and ShownCount (1
// or more) before running it.
struct TButtonMenu {
    TButton** Buttons;    // Capacity slots on the heap, or null when Capacity is 0
    int16_t ButtonCount;
    int16_t Capacity;
    int16_t GrowthStep;   // slots added when a full menu takes another button
    uint8_t Selected;     // index of the current button
    bool Cancelled;       // RunMenu was left with Esc
    uint8_t ScrollCount;  // the buttons that scroll, from the first
    uint8_t ShownCount;   // how many of them show at once
    uint8_t FirstShown;   // the one in the first place; kept from run to run
};

inline bool Scrolls(const TButtonMenu* menu)
{
    return menu->ShownCount < menu->ScrollCount;
}

// A button's attributes, in TButton's order.
struct TButtonLook {
    uint8_t NormalAttr, ShadeAttr, SelectedAttr, HintAttr;
};
// The look by address: a call with four values fewer on the stack.
TButton* NewButton(TextRef caption, TextRef hint, uint8_t column, uint8_t row, const TButtonLook& look);
[[gnu::always_inline]] inline TButton* NewButton(TextRef caption, TextRef hint, uint8_t column, uint8_t row,
                                                 uint8_t normalAttr, uint8_t shadeAttr, uint8_t hintAttr,
                                                 uint8_t selectedAttr)
{
    return NewButton(caption, hint, column, row, TButtonLook{normalAttr, shadeAttr, selectedAttr, hintAttr});
}
TButtonMenu* NewButtonMenu(int16_t capacity, int16_t growthStep);
// Clamped to ButtonCount..MaxButtonSlots; the entries move to a new array.
void SetCapacity(TButtonMenu* menu, int16_t capacity);
// Appends; the menu owns the button from now on. A full menu that cannot grow
// ends the program with run-time error 214.
void InsertButton(TButtonMenu* menu, TButton* button);
// An index outside 0..ButtonCount - 1 ends the program with run-time error 213.
TButton* ButtonAt(const TButtonMenu* menu, int16_t index);
// Destroys every button, then the array and the menu.
void DisposeButtonMenu(TButtonMenu* menu);

// The drawing goes through the console and leaves its cursor and ConsoleAttr
// where the last write left them.
void DrawButton(const TButton* button);
// Draws every button in its place; a scrolling menu first blanks its places
// and mark rows, the whole console window wide, in ConsoleAttr (the window's
// interior, as OpenWindow leaves it), draws the marks and the shown buttons.
// The last blank wraps the cursor: the row below the lower mark's is the
// window's too (in the launcher's lists Quit's). Without `blank` the places
// are taken to be blank already, as in a window just opened.
void DrawMenu(const TButtonMenu* menu, bool blank = true);
// Redraws only the caption of the Selected button, with the marks 10h and 11h
// in SelectedAttr when `on`, plain in NormalAttr otherwise.
void HighlightButton(bool on, TButtonMenu* menu);
// The Selected button sinks one column right onto its shadow for 100 ms and
// comes back highlighted, with its shadow.
void PressButton(TButtonMenu* menu);

// Draws the menu in the window just opened for it (its interior blank),
// selects `start` (the first button when out of range) and lets
// the arrows move the selection around the list until Enter or Space chooses
// the current button or Esc leaves with Cancelled set. Needs one button or more.
// A scrolling menu keeps the current button shown, moving FirstShown as little
// as it takes, and also takes Home and End (the first and the last button)
// and PgUp and PgDn (ShownCount buttons back or on, no further than the
// first or the last); elsewhere those four change nothing. The caller keeps
// FirstShown within the list (0 as made) and leaves moving it to RunMenu.
void RunMenu(uint8_t start, TButtonMenu* menu);
