// The main block: start-up, the title window, the main menu and its loop, and
// the farewell.
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/font.h"
#include "screen/video.h"
#include "system/dos.h"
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

void ShowTitle()
{
    LoadScreenFont(ScreenFont);
    CtrlBreakExit = false;
    SetTypematic(0);  // fastest repeat, shortest delay; a refusal changes nothing
    SetCursorKind(1);
    SetBlinking(0);
    OpenWindow(11, 1, 60, 2, 15, 1, false, 9, ""_mik);
    --ConsoleAttr;  // white on blue becomes yellow on blue
    WriteCentered(60, false, "KALDRO by The Zorvathel"_mik);
}

struct MainButton {
    TextRef Caption;
    TextRef Hint;
    uint8_t Row;
};

void BuildMainMenu()
{
    static const MainButton Buttons[8] = {
        {"     Prince Of Persia 1     "_mik, "Активира специалните клавиши"_mik, 2},
        {"     Wing Commander 1-2     "_mik, "Не намаляват щитовете"_mik, 4},
        {"     Commander Keen 4-6     "_mik, "Зарежда ниво по избор"_mik, 6},
        {"       Wolfenstein 3D       "_mik, "Зарежда ниво по избор"_mik, 8},
        {"      Spear Of Destiny      "_mik, "Зарежда ниво по избор"_mik, 10},
        {"         Down Rider         "_mik, "Зарежда ниво по избор"_mik, 12},
        {"          Doom 1-2          "_mik, "Зарежда ниво по избор"_mik, 14},
        {"            Quit            "_mik, "Изход от KALDRO"_mik, 17},
    };
    MainMenu = NewButtonMenu(8, 1);
    for (const MainButton& b : Buttons)
        InsertButton(MainMenu, NewButton(b.Caption, b.Hint, 4, b.Row, ButtonAttr, ButtonShadowAttr,
                                         MakeAttr(14, WindowBack), ButtonSelAttr));
}

void SayGoodbye()
{
    CloseWindow();
    CloseWindow();  // only the title window was open: this one finds none
    DisposeButtonMenu(MainMenu);
    RestoreRomFont();
    SetCursorKind(0);
    SetBlinking(1);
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
        switch (MainMenu->Selected) {
        case 0: PrinceEntry(); break;
        case 1: WingCommanderEntry(); break;
        case 2: KeenEntry(); break;
        case 3: WolfensteinEntry(); break;
        case 4: SpearEntry(); break;
        case 5: DawnRiderEntry(); break;
        case 6: DoomEntry(); break;
        case 7: SayGoodbye();
        }
        LastChoice = MainMenu->Selected;
    }
}
