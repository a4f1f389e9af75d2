/*
 * Assigns start-up values to the globals of the keyboard, launcher, screen, system and window
 * modules one by one, so another global in them needs its own line here to be reset between runs.
 */
#include "system_state.h"
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "screen/console.h"
#include "screen/video.h"
#include "system/dos_services.h"
#include "system/heap.h"
#include "system/runtime.h"
#include "winstack/winstack.h"

void ResetSystemState()
{
    HeapReset();
    StandardOutput = ErrorOutput = WriteDosHandle;
    DosError = 0;
    ConsoleAttr = 0;
    ConsoleWindow = TConsoleWindow{};
    CtrlBreakExit = false;
    BaseVideoSeg = VideoSeg = 0;
    SnowCheck = false;
    TopWindow = nullptr;
    WindowCount = 0;
    ShadowAttr = 0;
    IdleHook = nullptr;
    KeyFilter = nullptr;
    ClickEnabled = false;
    LevelText = {};
    Scheme = ColourScheme{};
    MainMenu = nullptr;
    LastChoice = 0;
}
