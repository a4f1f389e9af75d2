// KALDRO.COM: the launcher as a DOS program.
#include "launcher/launcher.h"
#include "platform/dos/startup.h"

void ProgramMain()
{
    LauncherMain();
}
