// kaldro_screens: runs the launcher on the emulated VGA with scripted keys and
// saves pictures of its screens, drawn through the font it loaded, for the
// README. Usage: kaldro_screens <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "games_table.h"
#include "launcher/launcher.h"
#include "platform/host/emulated/emulated_pc.h"
#include "screen_picture.h"

namespace {

struct Shot {
    const char* File;
    std::vector<uint16_t> Keys;  // the picture is taken when these are used up
    const char* Missing;         // a game left out of the folder, or null
};

// Thrown from inside the input hook to unwind out of LauncherMain once the picture is done.
struct ShotTaken {};

std::vector<uint8_t> LoadedFont(const EmulatedPc& pc)
{
    std::vector<uint8_t> font(4096);
    for (int code = 0; code < 256; ++code)
        for (int line = 0; line < 16; ++line)
            font[code * 16 + line] = pc.FontGlyph(0)[code * 32 + line];
    return font;
}

bool Take(const Shot& shot, const std::filesystem::path& games, const std::filesystem::path& out)
{
    // Emptied for every shot, so a file made for the previous one cannot stand in for the game
    // that Missing leaves out.
    std::filesystem::remove_all(games);
    std::filesystem::create_directories(games);
    for (const std::string& game : AllGameFiles())
        if (shot.Missing == nullptr || game != shot.Missing)
            std::ofstream(games / game) << "stand-in";

    EmulatedPc pc(Adapter::Vga);
    // Points at a local object, so it is cleared again before this function returns.
    CurrentPc = &pc;
    pc.DosFolder = games.string();
    size_t next = 0;
    bool saved = false;
    pc.WaitForInput = [&] {
        // Tested before typing, so a shot with no keys is taken at the first wait, when the
        // launcher has drawn its opening screen.
        if (next == shot.Keys.size()) {
            std::vector<uint8_t> font = LoadedFont(pc);
            saved = WritePng(RenderScreen(pc.ScreenCells().data(), font.data(), pc.Blinking), (out / shot.File).string());
            throw ShotTaken{};
        }
        pc.TypeKey(shot.Keys[next++]);
        return true;
    };
    try {
        // If the program exits before the keys are used up, no picture is taken and saved stays
        // false, which main reports as FAILED.
        LauncherMain();
    } catch (const ShotTaken&) {
    } catch (const ProgramExit&) {
    }
    CurrentPc = nullptr;
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kaldro_screens <output folder>\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    std::filesystem::path games = std::filesystem::temp_directory_path() / "kaldro-screens-games";
    const Shot shots[] = {
        {"main-menu.png", {}, nullptr},
        {"keen-submenu.png", ChooseGame("Commander Keen 4-6"), nullptr},
        {"level-dialog.png", KeysTo({"Commander Keen 4-6", "Commander Keen 5"}) + KeyList{Key::Char('7')}, nullptr},
        {"message-box.png", KeysTo({"Wing Commander 1-2", "Wing Commander 2"}), "WC2.EXE"},
    };
    int failures = 0;
    for (const Shot& shot : shots) {
        if (UsesAbsentGame(shot.Keys)) {
            std::printf("skipped %s: its game is not in the test table\n", (out / shot.File).c_str());
            continue;
        }
        bool ok = Take(shot, games, out);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", (out / shot.File).c_str());
        failures += ok ? 0 : 1;
    }
    std::filesystem::remove_all(games);
    return failures == 0 ? 0 : 1;
}
