// The seven built-in games, written in the menu file's format and read by the
// same parser as a user's KALDRO.INI: while building, by tools/menugen.cpp,
// which writes the games table it leaves for the launcher to unpack when
// there is no menu file. The text is compacted while compiling (menufile.h
// says how), which the parser's MenuParseBuiltIn undoes as it reads.
#include "launcher/menufile.h"

namespace {

template <size_t N>
struct Compacted {
    uint8_t Bytes[N];
    uint16_t Len;
};

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Evaluated while compiling only, for the constant below (constexpr rather
// than consteval, which not every compiler takes in this template).
template <Utf8Literal S>
constexpr Compacted<sizeof S.Bytes> Compact()
{
    Compacted<sizeof S.Bytes> out{};
    const size_t n = sizeof S.Bytes - 1;
    auto put = [&](uint8_t b) { out.Bytes[out.Len++] = b; };
    // The word of MenuWords that S.Bytes[a..b) is.
    auto word = [&](size_t a, size_t b) {
        for (uint8_t w = 0; w < sizeof MenuWords / sizeof MenuWords[0]; ++w) {
            size_t i = 0;
            while (a + i < b && MenuWords[w][i] == S.Bytes[a + i])
                ++i;
            if (a + i == b && MenuWords[w][i] == 0)
                return w;
        }
        MikLacksThisCharacter();  // no such word: stops the compile
        return uint8_t{0};
    };
    for (size_t at = 0; at < n;) {
        size_t a = at, b = at;
        while (b < n && S.Bytes[b] != '\n')
            ++b;
        at = b + 1;
        while (a < b && IsBlank(S.Bytes[a]))
            ++a;
        while (b > a && IsBlank(S.Bytes[b - 1]))
            --b;
        if (a == b || S.Bytes[a] == ';')
            continue;
        if (S.Bytes[a] == '[') {
            put(TokenOfWord(word(a + 1, b - 1)));
            put('\n');
            continue;
        }
        size_t eq = a;
        while (S.Bytes[eq] != '=')
            ++eq;
        size_t k = eq;
        while (k > a && IsBlank(S.Bytes[k - 1]))
            --k;
        put(TokenOfWord(word(a, k)));
        size_t v = eq + 1;
        while (v < b && IsBlank(S.Bytes[v]))
            ++v;
        if (v < b && S.Bytes[v] != '"') {
            for (size_t c = v + 1; c < b; ++c)
                if (S.Bytes[c] == ';' && IsBlank(S.Bytes[c - 1]))
                    b = c;
            while (b > v && IsBlank(S.Bytes[b - 1]))
                --b;
        }
        uint8_t spaces = 0;
        auto flush = [&] {
            for (; spaces >= 2; spaces = static_cast<uint8_t>(spaces - (spaces < 8 ? spaces : 8)))
                put(TokenOfSpaces(spaces < 8 ? spaces : 8));
            if (spaces == 1)
                put(' ');
            spaces = 0;
        };
        for (size_t c = v; c < b;) {
            uint8_t lead = static_cast<uint8_t>(S.Bytes[c++]);
            int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
            uint32_t cp = more == 0 ? lead : lead & (0x3F >> more);
            while (more-- > 0)
                cp = (cp << 6) | (static_cast<uint8_t>(S.Bytes[c++]) & 0x3F);
            if (cp == ' ') {
                ++spaces;
                continue;
            }
            flush();
            put(MikOf(cp));
        }
        flush();
        put('\n');
    }
    return out;
}

// Captions, windows and rows are given as they have always been, quirks and
// all; a user's file may leave them to the launcher.

constexpr auto Full = Compact<R"(; The built-in games of KALDRO.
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
)">();

struct Exact {
    uint8_t Bytes[Full.Len];
};

constexpr Exact Shortened()
{
    Exact e{};
    for (uint16_t i = 0; i < Full.Len; ++i)
        e.Bytes[i] = Full.Bytes[i];
    return e;
}

constexpr Exact Menu = Shortened();

}  // namespace

const uint8_t* const BuiltInMenu = Menu.Bytes;
extern const uint16_t BuiltInMenuBytes = sizeof Menu.Bytes;
