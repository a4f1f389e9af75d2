// Every window of the launcher pinned as a whole screen, on every adapter:
// characters and attributes while it waits for a key (or when it has ended),
// compared with tests/screens/<name>.txt. A changed rectangle, border, title,
// shadow, caption, text or attribute fails here. After a deliberate change,
// KALDRO_WRITE_SCREENS=1 rewrites the files from what the launcher draws,
// each only when the screen shows what its case says it must (the window its
// name stands for), and removes those of games the test table no longer has.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include "launcher_test.h"
#include "stand_in_games.h"

namespace {

using Keys = std::vector<uint16_t>;
const Keys Enter = {Key::Enter}, Esc = {Key::Esc};

struct ScreenCase {
    const char* Name;
    Keys Pressed;
    std::vector<std::string> Shows;         // texts the screen its name says holds (a title, a text of its own)
    std::vector<std::string> Missing = {};  // games taken out of the folder
    uint16_t ExecError = 0;                 // what DOS answers the load-and-execute call
    int StandIns = 0;                       // stand-in games from a menu file (stand_in_games.h)
    std::string MenuFile = {};              // a KALDRO.INI beside the games, or none
};

// A menu file with a fault of each of several kinds, and one with more
// faults than the fault box keeps, whose box scrolls.
const std::string SomeFaults =
    "[game]\ncaption = Sound\nrun = SOUND.EXE\n"
    "[game]\ncaption = Broken\ncolour = red\nrun = B.EXE\nlevels = 5 1\njust words\n[sound]\n"
    "[game]\ncaption = \"A caption far too long for its button\"\nrun = C.EXE\n"
    "[game]\ncaption = Нивото\nrun = D.EXE\ntail = \" -l%L\"\n"
    "[game]\ncaption = Snow\nhint = сняг \xE2\x98\x83\nrun = E.EXE\n";
std::string ManyFaults()
{
    std::string text = "[game]\ncaption = Sound\nrun = SOUND.EXE\n";
    for (int i = 1; i <= 45; ++i)
        text += "[game]\ncaption = Game " + std::to_string(i) + "\nrun = GAME.EXE\nkey" + std::to_string(i) + " = ?\n";
    return text;
}

// Each ends waiting for a key in the window it names, except the last ones,
// whose screens are the ones the launcher leaves behind.
std::vector<ScreenCase> ScreenCases()
{
    const std::string wing = "Wing Commander 1-2", keen = "Commander Keen 4-6", wolf = "Wolfenstein 3D",
                      doom = "Doom 1-2";
    return {
        {"main-menu", {}, {" Главно меню ", "Изход от KALDRO"}},
        {"main-menu-on-quit", {Key::Up}, {" Главно меню ", "►           Quit           ◄"}},
        {"prince-keys", ChooseGame("Prince Of Persia 1"), {" PRINCE OF PERSIA ", "Специални клавиши"}},
        {"wing-commander", ChooseGame(wing), {" WING COMMANDER ", "Wing Commander 1 SO"}},
        {"wing-commander-missing", KeysTo({wing, "Wing Commander 2"}), {"Не мога да намеря WC2.EXE"}, {"WC2.EXE"}},
        {"keen", ChooseGame(keen), {" COMMANDER KEEN 4-6 ", "Commander Keen 5"}},
        {"keen-4-level", KeysTo({keen, "Commander Keen 4"}), {" COMMANDER KEEN 4 ", "(1..18)"}},
        {"keen-5-level-typed", KeysTo({keen, "Commander Keen 5"}) + Digits("7"), {" COMMANDER KEEN 5 ", "[ 7  ]"}},
        {"keen-6-level-on-cancel", KeysTo({keen, "Commander Keen 6"}) + Digits("18") + Keys{Key::Right},
         {" COMMANDER KEEN 6 ", "[ 18 ]"}},
        {"wolfenstein", ChooseGame(wolf), {" WOLFENSTEIN 3D ", "Escape From Wolfenstein"}},
        {"wolfenstein-level", KeysTo({wolf, "Confrontation"}), {" WOLFENSTEIN 3D ", "(1..10)"}},
        {"spear-level", ChooseGame("Spear Of Destiny"), {" SPEAR OF DESTINY ", "(1..21)"}},
        {"down-rider-level", ChooseGame("Down Rider"), {" DAWN RIDER ", "(1..12)"}},
        {"doom", ChooseGame(doom), {" DOOM 1-2 ", "Doom 2"}},
        {"doom-1", KeysTo({doom, "Doom 1"}), {" DOOM 1 ", "Knee - Deep in the Dead"}},
        {"doom-1-level", KeysTo({doom, "Doom 1", "Inferno"}), {" DOOM 1 Епизод 3 ", "(1..9)"}},
        {"doom-2-level", KeysTo({doom, "Doom 2"}), {" DOOM 2 ", "(1..32)"}},
        {"doom-note", KeysTo({doom, "Doom 2"}) + Digits("32") + Enter, {" DOOM ", "натиснете F1"}},
        // More games than the main menu shows, and a stand-in's submenu of twenty.
        {"main-menu-8-games", {}, {" Главно меню ", "►          Game 1          ◄", "▼"}, {}, 0, 8},
        {"main-menu-12-games", {Key::Up, Key::Up}, {" Главно меню ", "►         Game 12          ◄", "▲"}, {}, 0, 12},
        {"main-menu-50-games", {}, {" Главно меню ", "►          Game 1          ◄", "▼"}, {}, 0, 50},
        {"main-menu-scrolled", {Key::PgDn, Key::PgDn, Key::PgDn, Key::Down},
         {" Главно меню ", "►         Game 23          ◄", "▲", "▼"}, {}, 0, 50},
        {"submenu-20", MainChoice(1) + Keys{Key::PgDn, Key::PgDn}, {" STAND-IN ", "►       Choice 15        ◄", "▲", "▼"},
         {}, 0, 8},
        // The menu file's faults, at start.
        {"menu-faults", {}, {" Грешки в менюто ", "ред 20: шрифтът няма знака U+2603"}, {}, 0, 0, SomeFaults},
        {"menu-faults-scrolled", {Key::PgDn, Key::Down}, {" Грешки в менюто ", "ред 59: ", "▲", "▼"}, {}, 0, 0,
         ManyFaults()},
        {"menu-faults-at-end", {Key::End}, {" Грешки в менюто ", "... и още 5", "▲"}, {}, 0, 0, ManyFaults()},
        {"end-farewell", Esc, {"Thank you for using KALDRO"}},
        {"end-refused-execution", KeysTo({wing, "Wing Commander 1"}), {" Error executing WC.EXE"}, {}, 8},
    };
}

// The first of the texts that the screen's characters do not hold, or "".
std::string NotShown(const std::vector<std::string>& texts, const std::string& chars)
{
    for (const std::string& text : texts)
        if (chars.find(text) == std::string::npos)
            return text;
    return "";
}

const std::pair<Adapter, const char*> Adapters[] = {
    {Adapter::Vga, "vga"}, {Adapter::Ega, "ega"}, {Adapter::Cga, "cga"}, {Adapter::Mda, "mda"}};

// The screen as text: a row of characters between bars (so that spaces at
// the end stay), then the rows of attributes in hex, then the cursor.
struct ScreenText {
    std::string Chars, Attrs;
    bool operator==(const ScreenText&) const = default;
};

ScreenText TextOf(const std::vector<uint8_t>& screen, int cursorColumn, int cursorRow)
{
    ScreenText text;
    for (int row = 1; row <= 25; ++row) {
        text.Chars.append(1, '|').append(TextIn(screen, row, 1, 80)).append("|\n");
        for (int column = 1; column <= 80; ++column) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", AttrIn(screen, column, row));
            text.Attrs += hex;
            text.Attrs += column < 80 ? " " : "\n";
        }
    }
    text.Attrs += "cursor " + std::to_string(cursorColumn) + "," + std::to_string(cursorRow) + "\n";
    return text;
}

std::string PathOf(const std::string& name)
{
    return std::string(KALDRO_SOURCE_DIR) + "/tests/screens/" + name + ".txt";
}

// A file's sections by adapter: "== vga ega" starts the one that two share.
std::map<std::string, ScreenText> ReadScreens(const std::string& path)
{
    std::map<std::string, ScreenText> screens;
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> names;
    ScreenText current;
    int rows = 0;
    auto finish = [&] {
        for (const std::string& name : names)
            screens[name] = current;
    };
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0) {
            finish();
            names.clear();
            std::istringstream words(line.substr(3));
            for (std::string word; words >> word;)
                names.push_back(word);
            current = ScreenText{};
            rows = 0;
        } else if (!names.empty()) {
            (rows++ < 25 ? current.Chars : current.Attrs) += line + "\n";
        }
    }
    finish();
    return screens;
}

void WriteScreens(const std::string& path, const std::string& name,
                  const std::vector<std::pair<std::string, ScreenText>>& shown)
{
    std::ofstream out(path);
    out << "# " << name << ": the screen on each adapter, characters then attributes and the cursor\n";
    std::vector<bool> written(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        if (written[i])
            continue;
        out << "==";
        for (size_t j = i; j < shown.size(); ++j)
            if (!written[j] && shown[j].second == shown[i].second) {
                out << " " << shown[j].first;
                written[j] = true;
            }
        out << "\n" << shown[i].second.Chars << shown[i].second.Attrs;
    }
}

class ScreenPins : public LauncherTest {};

TEST_F(ScreenPins, EveryWindowOnEveryAdapter)
{
    bool rewrite = std::getenv("KALDRO_WRITE_SCREENS") != nullptr;
    for (const ScreenCase& c : ScreenCases()) {
        if (LeftOut(c.Pressed, c.Name)) {
            if (rewrite && std::filesystem::remove(PathOf(c.Name)))
                std::printf("removed %s\n", PathOf(c.Name).c_str());
            continue;
        }
        SCOPED_TRACE(c.Name);
        for (const std::string& game : AllGames)
            std::ofstream(Folder + "/" + game) << "stand-in";
        for (const std::string& game : c.Missing)
            RemoveGame(game);
        ExecError = c.ExecError;
        UseStandInGames(Folder, c.StandIns);
        if (!c.MenuFile.empty())
            std::ofstream(Folder + "/KALDRO.INI", std::ios::binary) << c.MenuFile;
        std::vector<std::pair<std::string, ScreenText>> shown;
        for (const auto& [adapter, adapterName] : Adapters) {
            int code = Run(c.Pressed, adapter);
            bool ended = std::string(c.Name).rfind("end-", 0) == 0;
            ASSERT_EQ(code, ended ? 0 : -2) << adapterName;
            const std::vector<uint8_t>& screen = ended ? pc.ScreenCells() : Moments.back().Screen;
            shown.emplace_back(adapterName, TextOf(screen, pc.CursorColumn(), pc.CursorRow()));
        }
        std::string path = PathOf(c.Name);
        bool reached = true;
        for (const auto& [adapterName, text] : shown)
            if (std::string missing = NotShown(c.Shows, text.Chars); !missing.empty()) {
                ADD_FAILURE() << c.Name << ": the keys no longer reach the screen its name says: on " << adapterName
                              << " it shows no \"" << missing << "\""
                              << (rewrite ? "; " + path + " is not rewritten" : "") << "\n" << text.Chars;
                reached = false;
                break;
            }
        if (rewrite && reached)
            WriteScreens(path, c.Name, shown);
        std::map<std::string, ScreenText> expected = ReadScreens(path);
        for (const auto& [adapterName, text] : shown) {
            SCOPED_TRACE(adapterName);
            ASSERT_TRUE(expected.count(adapterName)) << path << " has no screen for " << adapterName;
            EXPECT_EQ(text.Chars, expected[adapterName].Chars);
            EXPECT_EQ(text.Attrs, expected[adapterName].Attrs);
        }
    }
}

// Every file of tests/screens is the golden screen of a case above whose
// game the test table has: none is left over from a game taken out or a case
// renamed.
TEST(ScreenFiles, EachIsPinnedByACase)
{
    std::set<std::string> pinned;
    for (const ScreenCase& c : ScreenCases())
        if (!UsesAbsentGame(c.Pressed))
            pinned.insert(PathOf(c.Name));
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KALDRO_SOURCE_DIR) + "/tests/screens"))
        if (entry.path().extension() == ".txt") {
            EXPECT_TRUE(pinned.count(entry.path().string()))
                << entry.path().string() << " is no case's screen (KALDRO_WRITE_SCREENS=1 removes those of games "
                << "the test table no longer has)";
        }
}

}  // namespace
