// KEXEC.COM: starts a DOS game in DOSBox for the host launcher with its
// command tail byte for byte. DOSBox's shell would put a space in front of
// what follows a program's name, so the host does not type the game's command
// line: it mounts a folder of its own as drive Y: holding this program and
// KEXEC.REQ, the game's name and tail, and has the shell run Y:\KEXEC. This
// program makes the same load-and-execute call KALDRO.COM makes on DOS, writes
// what came of it to Y:\KEXEC.RES and ends with the game's own exit code.
//
// KEXEC.REQ: the program name, a zero byte, then the tail's bytes to the end
// of the file. KEXEC.RES: "exec=XXXX" (0, or DOS's error code for the load)
// and "return=XXXX" (what INT 21h AH = 4Dh gives: the termination type high,
// the exit code low), in hexadecimal, one a line.
#include "platform/dos/startup.h"
#include "system/dos_services.h"
#include "system/pc.h"

// The folder's drive: the host mounts it under this letter.
static const char RequestName[] = "Y:\\KEXEC.REQ";
static const char ResultName[] = "Y:\\KEXEC.RES";

static uint8_t Request[255];  // a name of up to 79 characters, its zero and a tail of up to 126
static char Result[] = "exec=0000\r\nreturn=0000\r\n";

static uint16_t NearOffset(const void* object)
{
    return FarPointerOfBytes(object, 1).Ofs;
}

// Opens, reads or writes, closes: DOS's handle calls. The count moved, or -1
// with DOS's error code in `error` when the file does not open.
static int ReadOrWriteFile(const char* name, bool write, void* buffer, uint16_t bytes, uint16_t& error)
{
    Registers r{};
    r.AX = write ? 0x3C00 : 0x3D00;  // create with normal attributes, or open for reading
    r.DS = FarPointerOfBytes(name, 1).Seg;
    r.DX = NearOffset(name);
    Intr(0x21, r);
    if (r.Flags & CarryFlag) {
        error = r.AX;
        return -1;
    }
    uint16_t handle = r.AX;
    r = Registers{};
    r.AH = write ? 0x40 : 0x3F;
    r.BX = handle;
    r.CX = bytes;
    r.DS = FarPointerOfBytes(buffer, bytes).Seg;
    r.DX = NearOffset(buffer);
    Intr(0x21, r);
    int moved = (r.Flags & CarryFlag) ? 0 : r.AX;
    r = Registers{};
    r.AH = 0x3E;
    r.BX = handle;
    Intr(0x21, r);
    return moved;
}

static void PutHex(char* at, uint16_t value)
{
    for (int i = 3; i >= 0; --i, value >>= 4)
        at[i] = "0123456789ABCDEF"[value & 15];
}

void ProgramMain()
{
    uint16_t error = 0, ending = 0;
    int got = ReadOrWriteFile(RequestName, false, Request, sizeof Request, error);
    if (got >= 0) {
        uint8_t nameLen = 0;
        while (nameLen < got && Request[nameLen] != 0)
            ++nameLen;
        uint8_t tailAt = nameLen < got ? nameLen + 1 : nameLen;
        Exec(TextRef{Request, nameLen}, TextRef{Request + tailAt, static_cast<uint8_t>(got - tailAt)});
        error = DosError;
        if (error == 0) {
            Registers r{};
            r.AH = 0x4D;
            Intr(0x21, r);
            ending = r.AX;
        }
    }
    PutHex(Result + 5, error);
    PutHex(Result + 18, ending);
    uint16_t ignored;
    ReadOrWriteFile(ResultName, true, Result, sizeof Result - 1, ignored);
    Registers r{};
    r.AH = 0x4C;
    r.AL = static_cast<uint8_t>(ending);
    Intr(0x21, r);
}
