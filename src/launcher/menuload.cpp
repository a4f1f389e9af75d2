// Reading the games table at start-up: the menu file beside the games, read
// only, in pieces; without one, the built-in games, parsed while building.
#include "launcher/menufile.h"
#include "system/dos_services.h"
#include "system/pc.h"

TextRef MenuFileShown;

// DOS's codes for a name that is not there: no menu file, the built-in games.
const uint16_t DosFileNotFound = 2, DosPathNotFound = 3;

// The file is read through this, a piece at a time; kept off the stack.
// The parser takes each whole line of it where it is, so that a larger
// piece means fewer lines put together across two of them.
static uint8_t Piece[512];

static void ReadMenuFile(uint16_t handle)
{
    uint16_t total = 0;
    for (;;) {
        uint16_t got;
        if (!ReadFile(handle, Piece, sizeof Piece, got))
            return MenuFileFault(FaultUnreadable);
        if (got == 0)
            return;
        if (got > MaxFileBytes - total)
            return MenuFileFault(FaultFileLarge);
        total = static_cast<uint16_t>(total + got);
        MenuParseBytes(Piece, got);
    }
}

void LoadGamesTable()
{
    const uint8_t* name = reinterpret_cast<const uint8_t*>(MenuFileName());
    // The faults name the file without the folders on the way to it.
    const uint8_t* shown = name;
    uint8_t len = 0;
    for (; name[len] != 0 && len < TextMax; ++len)
        if (name[len] == '/' || name[len] == '\\')
            shown = name + len + 1;
    TextRef path{name, len};
    MenuFileShown = TextRef{shown, static_cast<uint8_t>(name + len - shown)};
    MenuParseStart(RunsNativePrograms());
    uint16_t handle;
    if (OpenFile(path, 0, handle)) {  // read only: nothing is ever written to it
        ReadMenuFile(handle);
        CloseFile(handle);
    } else {
        // A file that is there but cannot be opened is told; the built-in
        // games are the menu then, as without one.
        if (handle != DosFileNotFound && handle != DosPathNotFound)
            MenuFileFault(FaultUnreadable);
        MenuUseBuiltIn();
    }
    MenuParseEnd();
}
