// The part of DOS the system calls, inside the emulated PC.
#include "platform/host/emulated_pc.h"

void EmulatedPc::Dos(Registers& r)
{
    switch (r.AH) {
    case 0x02:  // write a character to standard output
        Stdout.push_back(static_cast<char>(r.DL));
        break;
    case 0x40:  // write to a file handle
        if (r.BX == 1 || r.BX == 2) {
            const uint8_t* bytes = Address(r.DS, r.DX, r.CX, false);
            Stdout.append(reinterpret_cast<const char*>(bytes), r.CX);
            r.AX = r.CX;
            r.Flags &= ~CarryFlag;
        } else {
            r.AX = 6;  // invalid handle
            r.Flags |= CarryFlag;
        }
        break;
    case 0x4C:  // terminate with a return code
        ExitCode = r.AL;
        throw ProgramExit{r.AL};
    default:
        r.AX = 1;  // invalid function
        r.Flags |= CarryFlag;
        break;
    }
}
