// The main block: start-up, the title window, the main menu and its loop, and
// the farewell.
#include "keyboard/keyboard.h"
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

// A main-menu button and the entry it runs: the menu is built from this table
// and the main loop runs the chosen row's entry, so a game is one line here.
TButton* NewSchemeButton(TextRef caption, uint8_t column, uint8_t row)
{
    return NewButton(caption, " "_mik, column, row, ButtonAttr, ButtonShadowAttr, 0, ButtonSelAttr);
}

struct MainButton {
    TextRef Caption;
    TextRef Hint;
    uint8_t Row;
    void (*Entry)();
};

static const MainButton MainButtons[] = {
    {"     Prince Of Persia 1     "_mik, "Активира специалните клавиши"_mik, 2, PrinceEntry},
    {"     Wing Commander 1-2     "_mik, "Не намаляват щитовете"_mik, 4, WingCommanderEntry},
    {"     Commander Keen 4-6     "_mik, "Зарежда ниво по избор"_mik, 6, KeenEntry},
    {"       Wolfenstein 3D       "_mik, "Зарежда ниво по избор"_mik, 8, WolfensteinEntry},
    {"      Spear Of Destiny      "_mik, "Зарежда ниво по избор"_mik, 10, SpearEntry},
    {"         Down Rider         "_mik, "Зарежда ниво по избор"_mik, 12, DawnRiderEntry},
    {"          Doom 1-2          "_mik, "Зарежда ниво по избор"_mik, 14, DoomEntry},
    {"            Quit            "_mik, "Изход от KALDRO"_mik, 17, SayGoodbye},
};
static const int16_t MainButtonCount = sizeof MainButtons / sizeof MainButtons[0];

void BuildMainMenu()
{
    MainMenu = NewButtonMenu(MainButtonCount, 1);
    for (const MainButton& b : MainButtons)
        InsertButton(MainMenu, NewButton(b.Caption, b.Hint, 4, b.Row, ButtonAttr, ButtonShadowAttr,
                                         MakeAttr(14, WindowBack), ButtonSelAttr));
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
        OpenWindow(6, 5, 70, 19, 15, WindowBack, false, 12, " Главно меню "_mik);
        RunMenu(static_cast<uint8_t>(LastChoice), MainMenu);
        CloseWindow();
        if (MainMenu->Cancelled)
            SayGoodbye();
        MainButtons[MainMenu->Selected].Entry();  // RunMenu leaves Selected on a button
        LastChoice = MainMenu->Selected;
    }
}
