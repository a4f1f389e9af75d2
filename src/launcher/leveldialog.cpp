// The level number dialog: a prompt naming the range, a two-digit field that
// a key filter edits while the OK/Cancel menu runs, and the range check.
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "winstack/winstack.h"

TextBuf<3> LevelText;

// The prompt naming the range: "Въведете номера на нивото(" min ".." max "):".
static TextBuf<36> Prompt;

void ShowLevelText()
{
    MoveCursor(24, 6);
    ConsoleAttr = 7;
    ConsoleWrite(LevelText);
}

// Sees every key the dialog's menu reads: digits go in before the trailing
// space (two at most), Backspace takes the last digit out.
static void LevelKeyFilter(KeyCode& key)
{
    uint8_t n = LevelText.Len;
    if (n < 3 && key >= '0' && key <= '9') {
        LevelText.Chars[n] = LevelText.Chars[n - 1];
        LevelText.Chars[n - 1] = static_cast<uint8_t>(key);
        LevelText.Len = static_cast<uint8_t>(n + 1);
    }
    if (n > 1 && key == 8) {
        LevelText.Chars[n - 2] = LevelText.Chars[n - 1];
        LevelText.Len = static_cast<uint8_t>(n - 1);
    }
    ShowLevelText();
}

// One call with the text alone in place of Append's three arguments.
__attribute__((noinline)) static void AddToPrompt(TextRef piece)
{
    Append(Prompt, piece);
}

bool AskLevel(uint8_t min, uint8_t max, uint8_t& level, TextRef title)
{
    bool result = false;
    Prompt.Len = 0;
    AddToPrompt("Въведете номера на нивото("_mik);
    AppendNumber(Prompt, min);
    AddToPrompt(".."_mik);
    AppendNumber(Prompt, max);
    AddToPrompt("):"_mik);

    TButtonMenu* levelDialogMenu = NewButtonMenu(2, 1);
    InsertButton(levelDialogMenu, NewSchemeButton("    OK    "_mik, 10, 9));
    InsertButton(levelDialogMenu, NewSchemeButton("   Отказ   "_mik, 30, 9));
    OpenWindow(16, 8, 50, 11, 15, Scheme.WindowBack, Scheme.WindowShadows, DoubleFrame, title);
    --ConsoleAttr;
    ConsoleNewLine();
    ConsoleNewLine();
    WriteCentered(50, true, Prompt);
    ConsoleNewLine();
    ConsoleNewLine();
    for (;;) {
        MoveCursor(22, 6);
        ConsoleAttr = 7;
        ConsoleWrite("[    ]"_mik);
        LevelText.Len = 1;
        LevelText.Chars[0] = ' ';
        KeyFilter = LevelKeyFilter;
        RunMenu(0, levelDialogMenu);
        KeyFilter = nullptr;
        KeyboardReset();
        if (levelDialogMenu->Cancelled || levelDialogMenu->Selected == 1)
            break;
        --LevelText.Len;  // the trailing space
        level = 0;
        for (uint8_t i = 0; i < LevelText.Len; ++i)
            level = static_cast<uint8_t>(level * 10 + (LevelText.Chars[i] - '0'));
        if (level >= min && level <= max) {
            result = true;
            break;
        }
    }
    DisposeButtonMenu(levelDialogMenu);
    CloseWindow();
    return result;
}
