// Launcher: the main block, the colour scheme, the title and main menu, the
// one entry that runs any game of the games table (menufile.h) through its
// submenus and level dialog, the level dialog, the executable check, the
// message box, and running a game. Owns the colour scheme, MainMenu and
// LastChoice.
#pragma once
#include <stdint.h>
#include "menus/menus.h"
#include "system/text.h"

// The colour scheme, chosen once at start-up by the display adapter.
struct ColourScheme {
    bool WindowShadows;        // dialogs, messages and submenus cast shadows
    uint8_t WindowBack;        // background colour of the launcher's windows
    uint8_t ButtonAttr;        // a button
    uint8_t ButtonSelAttr;     // the current button
    uint8_t ButtonShadowAttr;  // a button's shadow: black on the window background
    uint8_t ShadowAttr;        // the window stack's shadows
};
extern ColourScheme Scheme;

// A button in the colour scheme without a hint: the submenus' and the level dialog's.
TButton* NewSchemeButton(TextRef caption, uint8_t column, uint8_t row);

extern TButtonMenu* MainMenu;    // from start-up until a game runs or the user quits
extern uint16_t LastChoice;      // the main-menu button chosen last

// Where a list menu goes: a column of buttons, the first on row 2 of the
// window's interior and the next every second row, then Quit three rows
// below the last shown. When the list has more buttons than Shown, the rest
// scroll through the same places (the menu's ScrollCount is the list's
// length and ShownCount is Shown; see menus.h); rows 1 and 2 * Shown + 2
// stay free for the marks that say more lie above or below.
struct TMenuLayout {
    uint8_t Column, Row, RightMinusLeft, BottomMinusTop;  // OpenWindow's window
    uint8_t ButtonColumn;
    uint8_t QuitRow;  // ListQuitRow(Shown)
    uint8_t Shown;    // list buttons shown at once
};
// The row of list button `index` when the view starts at the first; a button
// from Shown on is given its place's row when it scrolls into view (8 bits
// wide, the rows made for them may wrap).
constexpr uint8_t ListRow(uint8_t index)
{
    return static_cast<uint8_t>(2 + 2 * index);
}
constexpr uint8_t ListQuitRow(uint8_t shown)
{
    return static_cast<uint8_t>(2 * shown + 3);
}
// The main menu for `games` games: column 6 to 76 and up from row 24, seven
// games at most shown; with seven, exactly rows 5 to 24.
void LayOutMainMenu(uint8_t games, TMenuLayout& layout);
// A submenu of `choices` choices and Quit, the widest caption (Quit's too)
// `widest` characters: centred in rows 4 to 24 and columns 3 to 78 with its
// shadow, 38 columns inside as the built-in submenus or wider for long
// captions, seven choices at most shown. A caption longer than
// MaxSubmenuCaption does not fit: the window is as wide as for that many.
constexpr uint8_t MaxSubmenuCaption = 65;
void LayOutSubmenu(uint8_t choices, uint8_t widest, TMenuLayout& layout);

// The program's main block: starts the subsystems, shows the title and runs
// the main menu. Never returns: the program ends in SayGoodbye or RunGame.
[[noreturn]] void LauncherMain();
// ShowTitle sets up the screen and keyboard (SetUpScreenAndKeyboard: the
// font, Ctrl-Break, repeat, cursor and blinking), then opens the title window.
void ShowTitle();
void SetUpScreenAndKeyboard();
void BuildMainMenu();
[[noreturn]] void SayGoodbye();
// The last window closed, MainMenu released, the built-in font, the normal
// cursor and blinking back: the screen as the launcher found it.
void GiveScreenBack();

// Running a game. A missing executable is told in a white-on-red message box.
constexpr uint8_t MessageAttr = 0x4F;
bool GameFileExists(TextRef name);
[[noreturn]] void RunGame(TextRef program, TextRef commandTail);

// The message box: `text` in a window until OK or Esc; `attr` is the whole
// attribute of the window (frame, fill and text).
void InfoBox(TextRef text, uint8_t attr);
// The look of the OK button of the message box and the fault box: black on
// grey, its shadow on red.
extern const TButtonLook OkButtonLook;

// The level number dialog.
extern TextBuf<3> LevelText;  // the digits typed so far (two at most) and one trailing space
bool AskLevel(uint8_t min, uint8_t max, uint8_t& level, TextRef title);
void ShowLevelText();

// The main menu's game `index` of the games table: returns when the user
// backs out of it or its file is missing; runs the game otherwise.
void GameEntry(uint8_t index);
