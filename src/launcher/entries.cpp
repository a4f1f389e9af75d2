// The seven game entries: each knows its executables, the variants, episodes
// and levels it offers and the command tail that starts the game with its
// cheat or developer switch.
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "screen/console.h"
#include "screen/video.h"
#include "winstack/winstack.h"

struct SubmenuButton {
    TextRef Caption;
    uint8_t Row;
};

struct Submenu {
    int16_t Capacity;
    uint8_t Column, Row, Width, Height;
    TextRef Title;
    uint8_t ButtonColumn;
    uint8_t Count;  // the last button is Quit
    const SubmenuButton* Buttons;
};

template <size_t N>
constexpr uint8_t CountOf(const SubmenuButton (&)[N])
{
    return N;
}

static const SubmenuButton WingCommanderButtons[] = {
    {"     Wing Commander 1     "_mik, 2},
    {"    Wing Commander 1 SO   "_mik, 4},
    {"     Wing Commander 2     "_mik, 6},
    {"           Quit           "_mik, 9},
};
static const Submenu WingCommanderMenu = {3, 20, 8, 39, 11, " WING COMMANDER "_mik, 6,
                                          CountOf(WingCommanderButtons), WingCommanderButtons};

static const SubmenuButton KeenButtons[] = {
    {"     Commander Keen 4     "_mik, 2},
    {"     Commander Keen 5     "_mik, 4},
    {"     Commander Keen 6     "_mik, 6},
    {"          Quit            "_mik, 9},
};
static const Submenu KeenMenu = {3, 20, 8, 39, 11, " COMMANDER KEEN 4-6 "_mik, 6, CountOf(KeenButtons), KeenButtons};

static const SubmenuButton WolfensteinButtons[] = {
    {"   Escape From Wolfenstein   "_mik, 2},
    {"    Operetion: Eisenfaust    "_mik, 4},
    {"      Die, Fuhrer, Die!      "_mik, 6},
    {"        A Dark Secret        "_mik, 8},
    {"     Trail Of The Madman     "_mik, 10},
    {"        Confrontation        "_mik, 12},
    {"            Quit             "_mik, 15},
};
static const Submenu WolfensteinMenu = {7, 21, 6, 39, 17, " WOLFENSTEIN 3D "_mik, 5, CountOf(WolfensteinButtons),
                                        WolfensteinButtons};

static const SubmenuButton DoomButtons[] = {
    {"          Doom 1           "_mik, 2},
    {"          Doom 2           "_mik, 4},
    {"           Quit            "_mik, 7},
};
static const Submenu DoomMenu = {6, 20, 9, 39, 9, " DOOM 1-2 "_mik, 6, CountOf(DoomButtons), DoomButtons};

static const SubmenuButton Doom1Buttons[] = {
    {"   Knee - Deep in the Dead   "_mik, 2},
    {"     The Shores of Hell      "_mik, 4},
    {"          Inferno            "_mik, 6},
    {"           Quit              "_mik, 9},
};
static const Submenu Doom1Menu = {4, 20, 9, 39, 11, " DOOM 1 "_mik, 5, CountOf(Doom1Buttons), Doom1Buttons};

static TButtonMenu* BuildSubmenu(const Submenu& s)
{
    TButtonMenu* menu = NewButtonMenu(s.Capacity, 1);
    for (uint8_t i = 0; i < s.Count; ++i)
        InsertButton(menu, NewSchemeButton(s.Buttons[i].Caption, s.ButtonColumn, s.Buttons[i].Row));
    return menu;
}

// One round of a submenu loop: the window opens with `choice` current and
// closes again; `choice` becomes the button chosen. False after Esc or Quit.
static bool ChooseFrom(const Submenu& s, TButtonMenu* menu, uint8_t& choice)
{
    OpenWindow(s.Column, s.Row, s.Width, s.Height, 15, WindowBack, WindowShadows, 12, s.Title);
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
    OpenWindow(20, 6, 43, 13, 15, WindowBack, WindowShadows, 9, " PRINCE OF PERSIA "_mik);
    ConsoleAttr = MakeAttr(14, WindowBack);
    ConsoleWrite("\r\n            Специални клавиши\r\n"_mik);
    ConsoleNewLine();
    for (const auto& line : Keys)
        WriteTwoColour(line[0], MakeAttr(14, WindowBack), line[1], MakeAttr(15, WindowBack));
    WaitAnyKey();
    CloseWindow();
    RunGame("PRINCE.EXE"_mik, "ZULBRAN"_mik);
}

void WingCommanderEntry()
{
    static const TextRef Executables[3] = {"WC.EXE"_mik, "SO.EXE"_mik, "WC2.EXE"_mik};
    TButtonMenu* menu = BuildSubmenu(WingCommanderMenu);
    uint8_t choice = 0;
    while (ChooseFrom(WingCommanderMenu, menu, choice)) {
        TextRef game = Executables[choice];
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
    static const TextRef Executables[3] = {"KEEN4.EXE"_mik, "KEEN5.EXE"_mik, "KEEN6.EXE"_mik};
    static const uint8_t MaxLevel[3] = {18, 13, 18};
    TButtonMenu* menu = BuildSubmenu(KeenMenu);
    uint8_t choice = 0;
    while (ChooseFrom(KeenMenu, menu, choice)) {
        TextRef game = Executables[choice];
        if (!GameFileExists(game))
            continue;
        KeenTitle.Chars[KeenTitle.Len - 2] = game.Chars[4];  // the episode digit of the name
        uint8_t level;
        if (AskLevel(1, MaxLevel[choice], level, KeenTitle)) {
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
        if (AskLevel(1, 10, level, " WOLFENSTEIN 3D "_mik)) {
            DisposeButtonMenu(menu);
            RunGame("WOLF6E.EXE"_mik, TedLevel(static_cast<uint8_t>(10 * episode + level - 1)));
        }
    }
    DisposeButtonMenu(menu);
}

void SpearEntry()
{
    uint8_t level;
    if (GameFileExists("WOLF.EXE"_mik) && AskLevel(1, 21, level, " SPEAR OF DESTINY "_mik))
        RunGame("WOLF.EXE"_mik, TedLevel(static_cast<uint8_t>(level - 1)));
}

void DawnRiderEntry()
{
    uint8_t level;
    if (GameFileExists("DR.COM"_mik) && AskLevel(1, 12, level, " DAWN RIDER "_mik)) {
        RunGame("DR.EXE"_mik, TailWith(" "_mik, static_cast<uint8_t>(level - 1)));
    }
}

void DoomScreenshotNote()
{
    OpenWindow(12, 10, 58, 5, 15, WindowBack, WindowShadows, 9, " DOOM "_mik);
    ConsoleAttr = MakeAttr(14, WindowBack);
    ConsoleNewLine();
    ConsoleWrite("     Когато играта започне по всяко време може да"_mik);
    ConsoleNewLine();
    ConsoleWrite("   натиснете F1 и екранът ще бъде записан в PCX файл"_mik);
    ConsoleNewLine();
    WaitAnyKey();
    CloseWindow();
}

// Doom 1: the episode submenu, the level, then " -DEVPARM -WARP " E " " L.
// Returns when the user leaves the episode submenu.
static void Doom1(TButtonMenu* doomMenu)
{
    TButtonMenu* episodes = BuildSubmenu(Doom1Menu);
    uint8_t choice = 0;
    while (ChooseFrom(Doom1Menu, episodes, choice)) {
        uint8_t episode = static_cast<uint8_t>(choice + 1);
        Doom1Title.Chars[Doom1Title.Len - 2] = static_cast<uint8_t>('0' + episode);
        uint8_t level;
        if (AskLevel(1, 9, level, Doom1Title)) {
            DisposeButtonMenu(episodes);
            DisposeButtonMenu(doomMenu);
            DoomScreenshotNote();
            TailWith(" -DEVPARM -WARP "_mik, episode);
            AppendChar(Tail, ' ');
            AppendNumber(Tail, level);
            RunGame("DOOM.EXE"_mik, Tail);
        }
    }
    DisposeButtonMenu(episodes);
}

void DoomEntry()
{
    TButtonMenu* menu = BuildSubmenu(DoomMenu);
    uint8_t choice = 0;
    while (ChooseFrom(DoomMenu, menu, choice)) {
        if (choice == 0) {
            if (GameFileExists("DOOM.EXE"_mik))
                Doom1(menu);
            continue;
        }
        uint8_t level;
        if (GameFileExists("DOOM2.EXE"_mik) && AskLevel(1, 32, level, " DOOM 2 "_mik)) {
            DisposeButtonMenu(menu);
            DoomScreenshotNote();
            RunGame("DOOM2.EXE"_mik, TailWith(" -DEVPARM -WARP "_mik, level));
        }
    }
    DisposeButtonMenu(menu);
}
