// The main block: start-up, the title window, the main menu and its loop, and
// the farewell.
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "launcher/menufile.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/font.h"
#include "screen/video.h"
#include "system/dos_services.h"
#include "system/runtime.h"
#include "winstack/winstack.h"

ColourScheme Scheme;
TButtonMenu* MainMenu;
uint16_t LastChoice;

// EGA and VGA show bright backgrounds and shadows: light blue windows, grey
// buttons, dark grey shadows. The plain scheme suits a CGA's or a monochrome
// adapter's blinking bit 7: light grey windows, green buttons, no shadows
// (the window stack's shadow colour stays its own, as none is drawn).
static const ColourScheme BrightScheme = {true, 9, 0x70, 0xF1, 0x90, 0x88};
static const ColourScheme PlainScheme = {false, 7, 0x20, 0x2F, 0x70, 0};

static void ChooseColourScheme()
{
    Scheme = IsEgaOrVga() ? BrightScheme : PlainScheme;
    if (Scheme.WindowShadows)
        ShadowAttr = Scheme.ShadowAttr;
}

// What the launcher's user interface needs until GiveScreenBack: its font,
// no Ctrl-Break, the fastest keyboard repeat, no cursor and bright
// backgrounds in place of blinking.
void SetUpScreenAndKeyboard()
{
    LoadScreenFont(ScreenFont);
    CtrlBreakExit = false;
    SetTypematic(0);  // fastest repeat, shortest delay; a refusal changes nothing
    SetCursorKind(HiddenCursor);
    SetBlinking(0);  // bright backgrounds
}

// The farewell ends with the title's text, which is kept once as its tail.
static const TextRef Farewell = "Thank you for using KALDRO by The Zorvathel"_mik;
static const uint8_t TitleStart = 20;  // "KALDRO by The Zorvathel"

void ShowTitle()
{
    SetUpScreenAndKeyboard();
    static const TWindowLook TitleWindow = {11, 1, 60, 2, 15, 1, false, SingleFrame};
    OpenWindow(TitleWindow, ""_mik);
    --ConsoleAttr;  // white on blue becomes yellow on blue
    WriteCentered(60, false, TextRef{Farewell.Chars + TitleStart, static_cast<uint8_t>(Farewell.Len - TitleStart)});
}

TButton* NewSchemeButton(TextRef caption, uint8_t column, uint8_t row)
{
    return NewButton(caption, " "_mik, column, row, Scheme.ButtonAttr, Scheme.ButtonShadowAttr, 0, Scheme.ButtonSelAttr);
}

const TextRef QuitCaption = "            Quit            "_mik;
const TextRef QuitHint = "Изход от KALDRO"_mik;

static TMenuLayout MainLayout;

// The main menu follows the games table, laid out as LayOutMainMenu says.
void BuildMainMenu()
{
    LayOutMainMenu(MenuGameCount, MainLayout);
    MainMenu = NewButtonMenu(MenuGameCount + 1, 1);
    MainMenu->ScrollCount = MenuGameCount;
    MainMenu->ShownCount = MainLayout.Shown;
    uint8_t hintAttr = MakeAttr(14, Scheme.WindowBack);
    uint8_t column = MainLayout.ButtonColumn;
    // The games are the nodes without a parent, in the table's order.
    uint8_t i = 0;
    for (uint8_t n = 0; n < NodeCount; ++n) {
        const MenuNode& game = MenuNodes[n];
        if (game.Parent != NoParent)
            continue;
        TextRef caption = NodeText(game, CaptionText), hint = NodeText(game, HintText);
        InsertButton(MainMenu, NewButton(caption, hint.Len != 0 ? hint : " "_mik, column, ListRow(i++),
                                         Scheme.ButtonAttr, Scheme.ButtonShadowAttr, hintAttr, Scheme.ButtonSelAttr));
    }
    InsertButton(MainMenu, NewButton(QuitCaption, QuitHint, column, MainLayout.QuitRow, Scheme.ButtonAttr,
                                     Scheme.ButtonShadowAttr, hintAttr, Scheme.ButtonSelAttr));
}

void GiveScreenBack()
{
    CloseWindow();
    DisposeButtonMenu(MainMenu);
    RestoreRomFont();
    SetCursorKind(UnderlineCursor);
    SetBlinking(1);
}

void SayGoodbye()
{
    CloseWindow();
    GiveScreenBack();  // only the title window was open: its CloseWindow finds none
    ConsoleAttr = 14;
    ConsoleNewLine();
    WriteCentered(80, false, Farewell);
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
    LoadGamesTable();
    ShowTitle();
    ShowMenuFaults();
    BuildMainMenu();
    LastChoice = 0;
    const TWindowLook mainWindow = {MainLayout.Column, MainLayout.Row, MainLayout.RightMinusLeft,
                                    MainLayout.BottomMinusTop, 15, Scheme.WindowBack, false, DoubleFrame};
    for (;;) {
        OpenWindow(mainWindow, " Главно меню "_mik);
        RunMenu(static_cast<uint8_t>(LastChoice), MainMenu);
        CloseWindow();
        // RunMenu leaves Selected on a button: a game's, or Quit after them.
        if (MainMenu->Cancelled || MainMenu->Selected >= MenuGameCount)
            SayGoodbye();
        GameEntry(MainMenu->Selected);
        LastChoice = MainMenu->Selected;
    }
}
