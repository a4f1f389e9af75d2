// The message box: a text in a window with one OK button.
#include "launcher/launcher.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "winstack/winstack.h"

const TButtonLook OkButtonLook = {0x70, 0x40, 0xF1, 0};

void InfoBox(TextRef text, uint8_t attr)
{
    TButtonMenu* infoMenu = NewButtonMenu(6, 1);
    InsertButton(infoMenu, NewButton("    OK    "_mik, " "_mik, 21, 6, OkButtonLook));
    OpenWindow(14, 9, 52, 8, attr, 0, Scheme.WindowShadows, DoubleFrame, " Информация "_mik);
    ConsoleNewLine();
    ConsoleNewLine();
    --ConsoleAttr;  // white on red becomes yellow on red
    WriteCentered(52, false, text);
    RunMenu(0, infoMenu);
    DisposeButtonMenu(infoMenu);
    CloseWindow();
}
