// Testing for a game's executable, telling the user when it is missing, and
// running the game.
#include "launcher/launcher.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/font.h"
#include "screen/video.h"
#include "system/dos_services.h"
#include "system/resident.h"
#include "system/runtime.h"
#include "winstack/winstack.h"

// DOS access mode, deliberately read-only: the test only opens the file, and
// games on CDs and write-protected disks open too.
static const uint8_t ReadOnly = 0;

// The message being put together: what is missing, or what could not run.
static Text Message;

// A fixed head and a name after it, in Message.
static const Text& MessageWith(TextRef head, TextRef name)
{
    Message.Len = 0;
    Append(Message, head);
    Append(Message, name);
    return Message;
}

bool GameFileExists(TextRef name)
{
    uint16_t handle;
    if (!OpenFile(name, ReadOnly, handle)) {
        InfoBox(MessageWith("Не мога да намеря "_mik, name), MessageAttr);
        return false;
    }
    CloseFile(handle);
    return true;
}

// The head of the line for a game DOS would not load; ASCII, and so MIK.
// After the game only the resident part of the program is there: the line
// takes the name from what DOS was given, at most 79 characters of it.
RESIDENT_CONST static const uint8_t ExecErrorHead[17] = {' ', 'E', 'r', 'r', 'o', 'r', ' ', 'e', 'x',
                                                         'e', 'c', 'u', 't', 'i', 'n', 'g', ' '};

// Never inlined into its caller, which need not stay in memory while the game runs.
RESIDENT __attribute__((noinline)) void RunGame(TextRef program, TextRef commandTail)
{
    GiveScreenBack();
    ConsoleAttr = 7;
    SwapVectors();
    Exec(program, commandTail);
    SwapVectors();
    if (DosError != 0) {
        ConsoleWrite(TextRef{ExecErrorHead, sizeof ExecErrorHead});
        ConsoleWrite(ExecName());
        ConsoleNewLine();
    }
    Halt(0);
}
