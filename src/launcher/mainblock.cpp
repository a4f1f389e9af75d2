// The main block: start-up, the title window, the main menu and its loop, and
// the farewell.
#include "keyboard/keyboard.h"
#include "launcher/games.h"
#include "launcher/launcher.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/font.h"
#include "screen/video.h"
#include "system/dos_services.h"
#include "system/runtime.h"
#include "winstack/winstack.h"

bool WindowShadows;
uint8_t WindowBack;
uint8_t ButtonAttr;
uint8_t ButtonSelAttr;
uint8_t ButtonShadowAttr;
TButtonMenu* MainMenu;
uint16_t LastChoice;

// EGA and VGA show bright backgrounds and shadows; the plain scheme suits a
// CGA's or a monochrome adapter's blinking bit 7.
static void ChooseColourScheme()
{
    if (IsEgaOrVga()) {
        WindowShadows = true;
        WindowBack = 9;
        ButtonAttr = 0x70;
        ButtonSelAttr = 0xF1;
        ButtonShadowAttr = 0x90;
        ShadowAttr = 0x88;
    } else {
        WindowShadows = false;
        WindowBack = 7;
        ButtonAttr = 0x20;
        ButtonSelAttr = 0x2F;
        ButtonShadowAttr = 0x70;
    }
}

// What the launcher's user interface needs until GiveScreenBack: its font,
// no Ctrl-Break, the fastest keyboard repeat, no cursor and bright
// backgrounds in place of blinking.
void SetUpScreenAndKeyboard()
{
    LoadScreenFont(ScreenFont);
    CtrlBreakExit = false;
    SetTypematic(0);  // fastest repeat, shortest delay; a refusal changes nothing
    SetCursorKind(1);
    SetBlinking(0);
}

void ShowTitle()
{
    SetUpScreenAndKeyboard();
    OpenWindow(11, 1, 60, 2, 15, 1, false, 9, ""_mik);
    --ConsoleAttr;  // white on blue becomes yellow on blue
    WriteCentered(60, false, "KALDRO by The Zorvathel"_mik);
}

TButton* NewSchemeButton(TextRef caption, uint8_t column, uint8_t row)
{
    return NewButton(caption, " "_mik, column, row, ButtonAttr, ButtonShadowAttr, 0, ButtonSelAttr);
}

// The main menu follows the games table: game i on row 2 + 2i of the window's
// interior, Quit three rows below the last, and the window from the screen's
// row 24 up to fit them, which with seven games is rows 5 to 24.
static uint8_t GameRow(uint8_t index)
{
    return static_cast<uint8_t>(2 + 2 * index);
}

static uint8_t QuitRow()
{
    return static_cast<uint8_t>(GameRow(GameCount - 1) + 3);
}

void BuildMainMenu()
{
    MainMenu = NewButtonMenu(GameCount + 1, 1);
    uint8_t hintAttr = MakeAttr(14, WindowBack);
    for (uint8_t i = 0; i < GameCount; ++i)
        InsertButton(MainMenu, NewButton(Games[i].Caption, Games[i].Hint, 4, GameRow(i), ButtonAttr,
                                         ButtonShadowAttr, hintAttr, ButtonSelAttr));
    InsertButton(MainMenu, NewButton(QuitCaption, QuitHint, 4, QuitRow(), ButtonAttr, ButtonShadowAttr, hintAttr,
                                     ButtonSelAttr));
}

void GiveScreenBack()
{
    CloseWindow();
    DisposeButtonMenu(MainMenu);
    RestoreRomFont();
    SetCursorKind(0);
    SetBlinking(1);
}

void SayGoodbye()
{
    CloseWindow();
    GiveScreenBack();  // only the title window was open: its CloseWindow finds none
    ConsoleAttr = 14;
    ConsoleNewLine();
    WriteCentered(80, false, "Thank you for using KALDRO by The Zorvathel"_mik);
    ConsoleAttr = 7;
    ConsoleNewLine();
    Halt(0);
}

void LauncherMain()
{
    RuntimeInit();
    ConsoleInit();
    VideoInit();
    KeyboardReset();
    WindowsInit();
    ChooseColourScheme();
    ShowTitle();
    BuildMainMenu();
    LastChoice = 0;
    for (;;) {
        // The frame's bottom - top: Quit's row, its shadow's and the border below.
        uint8_t height = static_cast<uint8_t>(QuitRow() + 2);
        OpenWindow(6, static_cast<uint8_t>(24 - height), 70, height, 15, WindowBack, false, 12, " Главно меню "_mik);
        RunMenu(static_cast<uint8_t>(LastChoice), MainMenu);
        CloseWindow();
        // RunMenu leaves Selected on a button: a game's, or Quit after them.
        if (MainMenu->Cancelled || MainMenu->Selected >= GameCount)
            SayGoodbye();
        Games[MainMenu->Selected].Entry();
        LastChoice = MainMenu->Selected;
    }
}
