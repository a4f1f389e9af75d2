// The seven game entries: each goes through its submenu and level dialog as
// its row of the games table says (games.cpp) and builds the command tail that
// starts the game with its cheat or developer switch.
#include "keyboard/keyboard.h"
#include "launcher/games.h"
#include "launcher/launcher.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/video.h"
#include "winstack/winstack.h"

static TButtonMenu* BuildSubmenu(const Submenu& s)
{
    TButtonMenu* menu = NewButtonMenu(s.Capacity, 1);
    for (uint8_t i = 0; i < s.Count; ++i)
        InsertButton(menu, NewSchemeButton(s.Choices[i].Caption, s.ButtonColumn, s.Choices[i].Row));
    return menu;
}

// One round of a submenu loop: the window opens with `choice` current and
// closes again; `choice` becomes the button chosen. False after Esc or Quit.
static bool ChooseFrom(const Submenu& s, TButtonMenu* menu, uint8_t& choice)
{
    OpenWindow(s.Column, s.Row, s.RightMinusLeft, s.BottomMinusTop, 15, Scheme.WindowBack, Scheme.WindowShadows,
               DoubleFrame, s.Title);
    RunMenu(choice, menu);
    CloseWindow();
    choice = menu->Selected;
    return !menu->Cancelled && choice != s.Count - 1;
}

void WriteTwoColour(TextRef text1, uint8_t attr1, TextRef text2, uint8_t attr2)
{
    ConsoleAttr = attr1;
    ConsoleWrite(text1);
    ConsoleAttr = attr2;
    ConsoleWrite(text2);
}

void PrinceEntry()
{
    static const TextRef Keys[7][2] = {
        {"     Shift+T  "_mik, "-  Допълнителен живот\r\n"_mik},
        {"     Shift+L  "_mik, "-  Следващо ниво\r\n"_mik},
        {"     Shift+W  "_mik, "-  Бавно падане\r\n"_mik},
        {"     Shift+I  "_mik, "-  Обръща екрана\r\n"_mik},
        {"     Shift+B  "_mik, "-  Затъмнява екрана\r\n"_mik},
        {"           K  "_mik, "-  Убива противника\r\n"_mik},
        {"           +  "_mik, "-  Увеличава времето\r\n"_mik},
    };
    if (!GameFileExists("PRINCE.EXE"_mik))
        return;
    OpenWindow(20, 6, 43, 13, 15, Scheme.WindowBack, Scheme.WindowShadows, SingleFrame, " PRINCE OF PERSIA "_mik);
    ConsoleAttr = MakeAttr(14, Scheme.WindowBack);
    ConsoleWrite("\r\n            Специални клавиши\r\n"_mik);
    ConsoleNewLine();
    for (const auto& line : Keys)
        WriteTwoColour(line[0], MakeAttr(14, Scheme.WindowBack), line[1], MakeAttr(15, Scheme.WindowBack));
    WaitAnyKey();
    CloseWindow();
    RunGame("PRINCE.EXE"_mik, "ZULBRAN"_mik);
}

void WingCommanderEntry()
{
    TButtonMenu* menu = BuildSubmenu(WingCommanderMenu);
    uint8_t choice = 0;
    while (ChooseFrom(WingCommanderMenu, menu, choice)) {
        TextRef game = WingCommanderMenu.Choices[choice].Executable;
        if (GameFileExists(game)) {
            DisposeButtonMenu(menu);
            RunGame(game, "Pelmor -k"_mik);
        }
    }
    DisposeButtonMenu(menu);
}

// The command tail being built: a switch and the numbers after it.
static TextBuf<20> Tail;

// The tail `head` followed by a number.
static const TextBuf<20>& TailWith(TextRef head, uint8_t number)
{
    Tail.Len = 0;
    Append(Tail, head);
    AppendNumber(Tail, number);
    return Tail;
}

// " /TEDLEVEL " and a level number: the switch of the id engine's games.
static const TextBuf<20>& TedLevel(uint8_t number)
{
    return TailWith(" /TEDLEVEL "_mik, number);
}

// Window titles that name the episode; its digit is put in before the closing space.
constinit static TextBuf<18> KeenTitle = MikBuffer<" COMMANDER KEEN 4 ">();
constinit static TextBuf<17> Doom1Title = MikBuffer<" DOOM 1 Епизод 1 ">();

void KeenEntry()
{
    TButtonMenu* menu = BuildSubmenu(KeenMenu);
    uint8_t choice = 0;
    while (ChooseFrom(KeenMenu, menu, choice)) {
        const GameChoice& episode = KeenMenu.Choices[choice];
        TextRef game = episode.Executable;
        if (!GameFileExists(game))
            continue;
        KeenTitle.Chars[KeenTitle.Len - 2] = game.Chars[4];  // the episode digit of the name
        uint8_t level;
        if (AskLevel(1, episode.MaxLevel, level, KeenTitle)) {
            DisposeButtonMenu(menu);
            RunGame(game, TedLevel(level));
        }
    }
    DisposeButtonMenu(menu);
}

void WolfensteinEntry()
{
    if (!GameFileExists("WOLF6E.EXE"_mik))
        return;
    TButtonMenu* menu = BuildSubmenu(WolfensteinMenu);
    uint8_t episode = 0;
    while (ChooseFrom(WolfensteinMenu, menu, episode)) {
        uint8_t level;
        if (AskLevel(1, WolfensteinMenu.Choices[episode].MaxLevel, level, " WOLFENSTEIN 3D "_mik)) {
            DisposeButtonMenu(menu);
            // The game numbers its levels from 0 through all episodes: the
            // zero-based episode's ten levels come before this one.
            RunGame("WOLF6E.EXE"_mik, TedLevel(static_cast<uint8_t>(10 * episode + level - 1)));
        }
    }
    DisposeButtonMenu(menu);
}

void PlayAtLevel(const LevelGame& game)
{
    uint8_t level;
    if (GameFileExists(game.Tested) && AskLevel(1, game.MaxLevel, level, game.Title))
        RunGame(game.Executable, TailWith(game.TailHead, static_cast<uint8_t>(level - 1)));
}

void DoomScreenshotNote()
{
    OpenWindow(12, 10, 58, 5, 15, Scheme.WindowBack, Scheme.WindowShadows, SingleFrame, " DOOM "_mik);
    ConsoleAttr = MakeAttr(14, Scheme.WindowBack);
    ConsoleNewLine();
    ConsoleWrite("     Когато играта започне по всяко време може да"_mik);
    ConsoleNewLine();
    ConsoleWrite("   натиснете F1 и екранът ще бъде записан в PCX файл"_mik);
    ConsoleNewLine();
    WaitAnyKey();
    CloseWindow();
}

// Doom 1: the episode submenu, the level, then " -DEVPARM -WARP " E " " L.
// -WARP, deliberately, for Doom 1 as for Doom 2: it is the switch the game
// knows, and a misspelt one would start the game at its first level.
// Returns when the user leaves the episode submenu.
static void Doom1(TButtonMenu* doomMenu)
{
    TButtonMenu* episodes = BuildSubmenu(Doom1Menu);
    uint8_t choice = 0;
    while (ChooseFrom(Doom1Menu, episodes, choice)) {
        uint8_t episode = static_cast<uint8_t>(choice + 1);
        Doom1Title.Chars[Doom1Title.Len - 2] = static_cast<uint8_t>('0' + episode);
        uint8_t level;
        if (AskLevel(1, Doom1Menu.Choices[choice].MaxLevel, level, Doom1Title)) {
            DisposeButtonMenu(episodes);
            DisposeButtonMenu(doomMenu);
            DoomScreenshotNote();
            TailWith(" -DEVPARM -WARP "_mik, episode);
            AppendChar(Tail, ' ');
            AppendNumber(Tail, level);
            RunGame(DoomMenu.Choices[0].Executable, Tail);
        }
    }
    DisposeButtonMenu(episodes);
}

void DoomEntry()
{
    TButtonMenu* menu = BuildSubmenu(DoomMenu);
    uint8_t choice = 0;
    while (ChooseFrom(DoomMenu, menu, choice)) {
        const GameChoice& game = DoomMenu.Choices[choice];
        if (choice == 0) {
            if (GameFileExists(game.Executable))
                Doom1(menu);
            continue;
        }
        uint8_t level;
        if (GameFileExists(game.Executable) && AskLevel(1, game.MaxLevel, level, " DOOM 2 "_mik)) {
            DisposeButtonMenu(menu);
            DoomScreenshotNote();
            RunGame(game.Executable, TailWith(" -DEVPARM -WARP "_mik, level));
        }
    }
    DisposeButtonMenu(menu);
}
