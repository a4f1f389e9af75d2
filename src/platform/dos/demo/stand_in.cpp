// STANDIN.COM, the stand-in game of the DOS zip's DEMO folder, copied there
// under the name of every program the launcher runs: it shows the name it
// was run as and the command tail it got, in brackets so that a leading or
// trailing space shows, waits for a key and ends with exit code 0. It
// changes nothing, so it is harmless however it is started.
#include "platform/dos/startup.h"
#include "platform/dos/program_path.h"
#include "system/pc.h"
#include "system/runtime.h"

static uint8_t Name[13];   // the file name part of the program's path
static uint8_t Tail[127];  // the command tail, as DOS left it at PSP:81h

static uint16_t OwnPsp()
{
    Registers r{};
    r.AH = 0x62;  // get the PSP
    Intr(0x21, r);
    return r.BX;
}

// The name is the program's own path's part after the last backslash or colon.
static uint8_t ReadName(uint16_t psp)
{
    uint16_t env = PeekWord(psp, 0x2C);
    uint16_t at = ProgramPathAt(env);
    uint8_t len = 0;
    for (uint8_t ch; (ch = PeekByte(env, at)) != 0 && at < 0x7FFF; ++at) {
        if (ch == '\\' || ch == ':')
            len = 0;
        else if (len < sizeof Name)
            Name[len++] = ch;
    }
    return len;
}

static void Write(const uint8_t* chars, uint8_t len)
{
    WriteDosHandle(TextRef{chars, len});
}

void ProgramMain()
{
    uint16_t psp = OwnPsp();
    uint8_t nameLen = ReadName(psp);
    uint8_t tailLen = PeekByte(psp, 0x80);
    if (tailLen > sizeof Tail)
        tailLen = sizeof Tail;
    CopyFromFar(psp, 0x81, Tail, tailLen);
    Write(Name, nameLen);
    TextRef said = " stand-in: started with the command tail ["_mik;
    Write(said.Chars, said.Len);
    Write(Tail, tailLen);
    TextRef end = "]\r\nPress a key to end the game (KALDRO ends with it).\r\n"_mik;
    Write(end.Chars, end.Len);
    Registers r{};
    r.AH = 0x00;  // wait for a key
    Intr(0x16, r);
}
