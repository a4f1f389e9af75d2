// The games table (games.h says what each row holds).
#include "launcher/games.h"
#include "launcher/launcher.h"

// The games of one program and a level dialog, each with its entry.
static const LevelGame Spear = {"WOLF.EXE"_mik, "WOLF.EXE"_mik, 21, " SPEAR OF DESTINY "_mik, " /TEDLEVEL "_mik};
// Tested as DR.COM but run as DR.EXE, deliberately kept so: a folder with
// DR.COM alone passes the test and then fails to run, with the error line.
static const LevelGame DawnRider = {"DR.COM"_mik, "DR.EXE"_mik, 12, " DAWN RIDER "_mik, " "_mik};

void SpearEntry()
{
    PlayAtLevel(Spear);
}

// Dawn Rider, whose main-menu button reads "Down Rider".
void DawnRiderEntry()
{
    PlayAtLevel(DawnRider);
}

const Game Games[] = {
    {"     Prince Of Persia 1     "_mik, "Активира специалните клавиши"_mik, PrinceEntry},
    {"     Wing Commander 1-2     "_mik, "Не намаляват щитовете"_mik, WingCommanderEntry},
    {"     Commander Keen 4-6     "_mik, "Зарежда ниво по избор"_mik, KeenEntry},
    {"       Wolfenstein 3D       "_mik, "Зарежда ниво по избор"_mik, WolfensteinEntry},
    {"      Spear Of Destiny      "_mik, "Зарежда ниво по избор"_mik, SpearEntry},
    {"         Down Rider         "_mik, "Зарежда ниво по избор"_mik, DawnRiderEntry},  // Dawn Rider
    {"          Doom 1-2          "_mik, "Зарежда ниво по избор"_mik, DoomEntry},
};
const uint8_t GameCount = sizeof Games / sizeof Games[0];
const TextRef QuitCaption = "            Quit            "_mik;
const TextRef QuitHint = "Изход от KALDRO"_mik;

template <size_t N>
constexpr uint8_t CountOf(const GameChoice (&)[N])
{
    return N;
}

static const GameChoice WingCommanderChoices[] = {
    {"     Wing Commander 1     "_mik, 2, "WC.EXE"_mik, 0},
    {"    Wing Commander 1 SO   "_mik, 4, "SO.EXE"_mik, 0},
    {"     Wing Commander 2     "_mik, 6, "WC2.EXE"_mik, 0},
    {"           Quit           "_mik, 9, {}, 0},
};
const Submenu WingCommanderMenu = {3, 20, 8, 39, 11, " WING COMMANDER "_mik, 6, CountOf(WingCommanderChoices),
                                   WingCommanderChoices};

static const GameChoice KeenChoices[] = {
    {"     Commander Keen 4     "_mik, 2, "KEEN4.EXE"_mik, 18},
    {"     Commander Keen 5     "_mik, 4, "KEEN5.EXE"_mik, 13},
    {"     Commander Keen 6     "_mik, 6, "KEEN6.EXE"_mik, 18},
    {"          Quit            "_mik, 9, {}, 0},
};
const Submenu KeenMenu = {3, 20, 8, 39, 11, " COMMANDER KEEN 4-6 "_mik, 6, CountOf(KeenChoices), KeenChoices};

// The episodes of WOLF6E.EXE, which the entry tests before the submenu shows.
static const GameChoice WolfensteinChoices[] = {
    {"   Escape From Wolfenstein   "_mik, 2, {}, 10},
    {"    Operetion: Eisenfaust    "_mik, 4, {}, 10},
    {"      Die, Fuhrer, Die!      "_mik, 6, {}, 10},
    {"        A Dark Secret        "_mik, 8, {}, 10},
    {"     Trail Of The Madman     "_mik, 10, {}, 10},
    {"        Confrontation        "_mik, 12, {}, 10},
    {"            Quit             "_mik, 15, {}, 0},
};
const Submenu WolfensteinMenu = {7, 21, 6, 39, 17, " WOLFENSTEIN 3D "_mik, 5, CountOf(WolfensteinChoices),
                                 WolfensteinChoices};

// Doom 1 goes on to its episodes (Doom1Menu) before the level.
static const GameChoice DoomChoices[] = {
    {"          Doom 1           "_mik, 2, "DOOM.EXE"_mik, 0},
    {"          Doom 2           "_mik, 4, "DOOM2.EXE"_mik, 32},
    {"           Quit            "_mik, 7, {}, 0},
};
const Submenu DoomMenu = {6, 20, 9, 39, 9, " DOOM 1-2 "_mik, 6, CountOf(DoomChoices), DoomChoices};

static const GameChoice Doom1Choices[] = {
    {"   Knee - Deep in the Dead   "_mik, 2, {}, 9},
    {"     The Shores of Hell      "_mik, 4, {}, 9},
    {"          Inferno            "_mik, 6, {}, 9},
    {"           Quit              "_mik, 9, {}, 0},
};
const Submenu Doom1Menu = {4, 20, 9, 39, 11, " DOOM 1 "_mik, 5, CountOf(Doom1Choices), Doom1Choices};
