#include "launcher_test.h"
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include "launcher/launcher.h"
#include "screen/console.h"
#include "system/heap.h"
#include "winstack/winstack.h"

const std::vector<std::string> AllGames = AllGameFiles();
const std::vector<int> MainMenuRows = MainMenuButtonRows();

void LauncherTest::SetUp()
{
    PcTest::SetUp();
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/kaldro-games-XXXXXX";
    Folder = mkdtemp(pattern);
    for (const std::string& game : AllGames)
        std::ofstream(Folder + "/" + game) << "stand-in";
    pc.DosFolder = Folder;
}

void LauncherTest::TearDown()
{
    std::filesystem::remove_all(Folder);
    PcTest::TearDown();
}

void LauncherTest::RemoveGame(const std::string& name)
{
    std::filesystem::remove(Folder + "/" + name);
}

int LauncherTest::Run(const std::vector<uint16_t>& keys, Adapter adapter)
{
    pc = EmulatedPc(adapter);
    pc.DosFolder = Folder;
    Moments.clear();
    AtExecutions.clear();
    VectorsBefore.clear();
    // A prompt and some output on the screen the launcher starts on.
    const char* lines[] = {"C:\\GAMES>dir /w", "PRINCE.EXE  KEEN5.EXE  DOOM.EXE", "C:\\GAMES>kaldro"};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; lines[row][i]; ++i)
            pc.PutCell(i + 1, row + 1, static_cast<uint8_t>(lines[row][i]), 0x07);
    // The cursor's cell in another attribute than the BIOS's 7, so that the
    // console starts in an attribute of its own and a 7 written later shows.
    pc.PutCell(1, 4, ' ', 0x1B);
    Registers r{};
    r.AH = 0x02;
    r.DH = 3;  // the cursor on row 4, column 1
    pc.Interrupt(0x10, r);
    pc.Events.clear();
    ScreenBefore = pc.ScreenCells();
    for (int v = 0; v < 256; ++v)
        VectorsBefore.push_back(pc.Vector(static_cast<uint8_t>(v)));

    if (UsesAbsentGame(keys)) {
        ADD_FAILURE() << "keys to a game the test table does not have (see LeftOut)";
        return -3;
    }
    size_t next = 0;
    pc.WaitForInput = [this, &keys, &next] {
        Moments.push_back(Moment{pc.ScreenCells(), HeapUsed()});
        if (next == keys.size())
            throw OutOfKeys{};
        if (BeforeKey)
            BeforeKey(next);
        pc.TypeKey(keys[next++]);
        return true;
    };
    pc.OnExecute = [this](const ExecRequest&) {
        if (GameDoes)
            GameDoes();
        AtExecutions.push_back(AtExecution{ConsoleAttr, HeapUsed(), WindowCount});
        return ExecError;
    };
    int code = -2;
    try {
        code = ExitCodeOf([] { LauncherMain(); });
    } catch (const OutOfKeys&) {
    }
    pc.WaitForInput = nullptr;
    pc.OnExecute = nullptr;
    return code;
}

uint8_t CharIn(const std::vector<uint8_t>& screen, int column, int row)
{
    // Two bytes a cell, character first: column 3 of row 2 is at (80 + 2) * 2 = 164.
    return screen[((row - 1) * 80 + column - 1) * 2];
}

uint8_t AttrIn(const std::vector<uint8_t>& screen, int column, int row)
{
    return screen[((row - 1) * 80 + column - 1) * 2 + 1];
}

std::string TextIn(const std::vector<uint8_t>& screen, int row, int left, int right)
{
    std::string mik;
    for (int column = left; column <= right; ++column)
        mik.push_back(static_cast<char>(CharIn(screen, column, row)));
    return ToUtf8(mik);
}

std::vector<uint16_t> Downs(int n)
{
    return std::vector<uint16_t>(n, Key::Down);
}

std::vector<uint16_t> Digits(const std::string& digits)
{
    std::vector<uint16_t> keys;
    for (char d : digits)
        keys.push_back(Key::Char(d));
    return keys;
}

std::vector<uint16_t> UpsTo(int index)
{
    if (index < 0)
        return {AbsentGameKey};
    return std::vector<uint16_t>(static_cast<size_t>(1 + QuitIndex - index), Key::Up);
}

std::vector<uint16_t> MainChoice(int index)
{
    return Downs(index) + std::vector<uint16_t>{Key::Enter};
}

bool LeftOut(const std::vector<uint16_t>& keys, const std::string& name)
{
    if (!UsesAbsentGame(keys))
        return false;
    std::printf("left out, its game is not in the test table: %s\n", name.c_str());
    return true;
}

int Highlighted(const std::vector<uint8_t>& screen, int column, const std::vector<int>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (CharIn(screen, column, rows[i]) == 0x10)
            return static_cast<int>(i);
    return -1;
}

bool ShowsMainMenu(const std::vector<uint8_t>& screen)
{
    return TextIn(screen, MainMenuTitleRow(), 35, 47) == " Главно меню ";
}
