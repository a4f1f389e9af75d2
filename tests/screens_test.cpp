// Every window of the launcher pinned as a whole screen, on every adapter:
// characters and attributes while it waits for a key (or when it has ended),
// compared with tests/screens/<name>.txt. A changed rectangle, border, title,
// shadow, caption, text or attribute fails here. After a deliberate change,
// KALDRO_WRITE_SCREENS=1 rewrites the files from what the launcher draws.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include "launcher_test.h"
#include "stand_in_games.h"

namespace {

using Keys = std::vector<uint16_t>;
const Keys Enter = {Key::Enter}, Esc = {Key::Esc};

struct ScreenCase {
    const char* Name;
    Keys Pressed;
    std::vector<std::string> Missing = {};  // games taken out of the folder
    uint16_t ExecError = 0;             // what DOS answers the load-and-execute call
    int StandIns = 0;                   // stand-in games in place of the games table (stand_in_games.h)
};

// Each ends waiting for a key in the window it names, except the last ones,
// whose screens are the ones the launcher leaves behind.
std::vector<ScreenCase> ScreenCases()
{
    const Keys keen = MainChoice(2), wolf = MainChoice(3), doom = MainChoice(6);
    return {
        {"main-menu", {}},
        {"main-menu-on-quit", {Key::Up}},
        {"prince-keys", MainChoice(0)},
        {"wing-commander", MainChoice(1)},
        {"wing-commander-missing", MainChoice(1) + MainChoice(2), {"WC2.EXE"}},
        {"keen", keen},
        {"keen-4-level", keen + Enter},
        {"keen-5-level-typed", keen + MainChoice(1) + Digits("7")},
        {"keen-6-level-on-cancel", keen + MainChoice(2) + Digits("18") + Keys{Key::Right}},
        {"wolfenstein", wolf},
        {"wolfenstein-level", wolf + MainChoice(5)},
        {"spear-level", MainChoice(4)},
        {"down-rider-level", MainChoice(5)},
        {"doom", doom},
        {"doom-1", doom + Enter},
        {"doom-1-level", doom + Enter + MainChoice(2)},
        {"doom-2-level", doom + MainChoice(1)},
        {"doom-note", doom + MainChoice(1) + Digits("32") + Enter},
        // More games than the main menu shows, and a stand-in's submenu of twenty.
        {"main-menu-8-games", {}, {}, 0, 8},
        {"main-menu-12-games", {Key::Up, Key::Up}, {}, 0, 12},
        {"main-menu-50-games", {}, {}, 0, 50},
        {"main-menu-scrolled", {Key::PgDn, Key::PgDn, Key::PgDn, Key::Down}, {}, 0, 50},
        {"submenu-20", MainChoice(1) + Keys{Key::PgDn, Key::PgDn}, {}, 0, 8},
        {"end-farewell", Esc},
        {"end-refused-execution", MainChoice(1) + Enter, {}, 8},
    };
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

class ScreenPins : public LauncherTest {
protected:
    void TearDown() override
    {
        UseStandInGames(0);
        LauncherTest::TearDown();
    }
};

TEST_F(ScreenPins, EveryWindowOnEveryAdapter)
{
    bool rewrite = std::getenv("KALDRO_WRITE_SCREENS") != nullptr;
    for (const ScreenCase& c : ScreenCases()) {
        SCOPED_TRACE(c.Name);
        for (const std::string& game : AllGames)
            std::ofstream(Folder + "/" + game) << "stand-in";
        for (const std::string& game : c.Missing)
            RemoveGame(game);
        ExecError = c.ExecError;
        UseStandInGames(c.StandIns);
        std::vector<std::pair<std::string, ScreenText>> shown;
        for (const auto& [adapter, adapterName] : Adapters) {
            int code = Run(c.Pressed, adapter);
            bool ended = std::string(c.Name).rfind("end-", 0) == 0;
            ASSERT_EQ(code, ended ? 0 : -2) << adapterName;
            const std::vector<uint8_t>& screen = ended ? pc.ScreenCells() : Moments.back().Screen;
            shown.emplace_back(adapterName, TextOf(screen, pc.CursorColumn(), pc.CursorRow()));
        }
        std::string path = PathOf(c.Name);
        if (rewrite)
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

}  // namespace
