// The seven built-in games, written in the menu file's format and read by the
// same parser as a user's KALDRO.INI when there is none.
#include "launcher/menufile.h"

// Captions, windows and rows are given as they have always been, quirks and
// all; a user's file may leave them to the launcher.
extern const char BuiltInMenu[] = R"(; The built-in games of KALDRO.
[game]
caption = "     Prince Of Persia 1     "
hint = Активира специалните клавиши
run = PRINCE.EXE
tail = ZULBRAN
notetitle = " PRINCE OF PERSIA "
notewindow = 20 6 43 13
note = "            Специални клавиши"
note =
note = "     Shift+T  |-  Допълнителен живот"
note = "     Shift+L  |-  Следващо ниво"
note = "     Shift+W  |-  Бавно падане"
note = "     Shift+I  |-  Обръща екрана"
note = "     Shift+B  |-  Затъмнява екрана"
note = "           K  |-  Убива противника"
note = "           +  |-  Увеличава времето"

[game]
caption = "     Wing Commander 1-2     "
hint = Не намаляват щитовете
tail = Pelmor -k
menu = " WING COMMANDER "
window = 20 8 39 11 6 9
quit = "           Quit           "
[choice]
caption = "     Wing Commander 1     "
row = 2
run = WC.EXE
[choice]
caption = "    Wing Commander 1 SO   "
row = 4
run = SO.EXE
[choice]
caption = "     Wing Commander 2     "
row = 6
run = WC2.EXE

[game]
caption = "     Commander Keen 4-6     "
hint = Зарежда ниво по избор
tail = " /TEDLEVEL %L"
menu = " COMMANDER KEEN 4-6 "
window = 20 8 39 11 6 9
quit = "          Quit            "
; Each title's digit is the one in its program's name.
[choice]
caption = "     Commander Keen 4     "
row = 2
run = KEEN4.EXE
levels = 1 18
title = " COMMANDER KEEN 4 "
[choice]
caption = "     Commander Keen 5     "
row = 4
run = KEEN5.EXE
levels = 1 13
title = " COMMANDER KEEN 5 "
[choice]
caption = "     Commander Keen 6     "
row = 6
run = KEEN6.EXE
levels = 1 18
title = " COMMANDER KEEN 6 "

[game]
caption = "       Wolfenstein 3D       "
hint = Зарежда ниво по избор
run = WOLF6E.EXE ; tested before the episodes show
tail = " /TEDLEVEL %L"
levels = 1 10
title = " WOLFENSTEIN 3D "
menu = " WOLFENSTEIN 3D "
window = 21 6 39 17 5 15
quit = "            Quit             "
; The game numbers its levels from 0 through all episodes, ten each.
[choice]
caption = "   Escape From Wolfenstein   "
row = 2
first = 0
[choice]
caption = "    Operetion: Eisenfaust    "
row = 4
first = 10
[choice]
caption = "      Die, Fuhrer, Die!      "
row = 6
first = 20
[choice]
caption = "        A Dark Secret        "
row = 8
first = 30
[choice]
caption = "     Trail Of The Madman     "
row = 10
first = 40
[choice]
caption = "        Confrontation        "
row = 12
first = 50

[game]
caption = "      Spear Of Destiny      "
hint = Зарежда ниво по избор
run = WOLF.EXE
levels = 1 21
first = 0
title = " SPEAR OF DESTINY "
tail = " /TEDLEVEL %L"

; Dawn Rider, whose button reads "Down Rider". Tested as DR.COM but run as
; DR.EXE, deliberately: a folder with DR.COM alone passes the test and then
; fails to run, with the error line.
[game]
caption = "         Down Rider         "
hint = Зарежда ниво по избор
test = DR.COM
run = DR.EXE
levels = 1 12
first = 0
title = " DAWN RIDER "
tail = " %L"

[game]
caption = "          Doom 1-2          "
hint = Зарежда ниво по избор
menu = " DOOM 1-2 "
window = 20 9 39 9 6 7
quit = "           Quit            "
notetitle = " DOOM "
notewindow = 12 10 58 5
note = "     Когато играта започне по всяко време може да"
note = "   натиснете F1 и екранът ще бъде записан в PCX файл"
[choice]
caption = "          Doom 1           "
row = 2
run = DOOM.EXE ; tested before the episodes show
levels = 1 9
menu = " DOOM 1 "
window = 20 9 39 11 5 9
quit = "           Quit              "
; -WARP, deliberately, for Doom 1 as for Doom 2: it is the switch the game
; knows, and a misspelt one would start the game at its first level.
[subchoice]
caption = "   Knee - Deep in the Dead   "
row = 2
title = " DOOM 1 Епизод 1 "
tail = " -DEVPARM -WARP 1 %L"
[subchoice]
caption = "     The Shores of Hell      "
row = 4
title = " DOOM 1 Епизод 2 "
tail = " -DEVPARM -WARP 2 %L"
[subchoice]
caption = "          Inferno            "
row = 6
title = " DOOM 1 Епизод 3 "
tail = " -DEVPARM -WARP 3 %L"
[choice]
caption = "          Doom 2           "
row = 4
run = DOOM2.EXE
levels = 1 32
title = " DOOM 2 "
tail = " -DEVPARM -WARP %L"
)";
extern const uint16_t BuiltInMenuBytes = sizeof BuiltInMenu - 1;
