// The message box: a text in a window with one OK button.
#include "launcher/launcher.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "winstack/winstack.h"

void InfoBox(TextRef text, uint8_t attr)
{
    TButtonMenu* infoMenu = NewButtonMenu(6, 1);
    InsertButton(infoMenu, NewButton("    OK    "_mik, " "_mik, 21, 6, 0x70, 0x40, 0, 0xF1));
    OpenWindow(14, 9, 52, 8, attr, 0, Scheme.WindowShadows, DoubleFrame, " Информация "_mik);
    ConsoleWrite("\r\n"_mik);
    ConsoleNewLine();
    --ConsoleAttr;  // white on red becomes yellow on red
    WriteCentered(52, false, text);
    RunMenu(0, infoMenu);
    DisposeButtonMenu(infoMenu);
    CloseWindow();
}
