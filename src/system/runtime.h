// The run-time: program end with an exit code, the fatal run-time error line,
// and where standard output goes (the DOS handle until the console takes it).
#pragma once
#include <stdint.h>
#include "system/text.h"

// Gives back the interrupt vectors the run-time took over and ends the program
// with the exit code through DOS's terminate service.
[[noreturn]] void Halt(uint8_t exitCode);

// Writes "Runtime error NNN at SSSS:OOOO." and a line end to ErrorOutput
// and ends the program with the error number as exit code. Used for 203 (heap
// overflow), 213 (list index out of range), 214 (list overflow) and the DOS
// error code of a handle that does not close (CloseFile, dos_services.cpp).
[[noreturn]] void RunError(uint8_t code);
// The same for an error at a code address the caller knows, such as the
// instruction that raised a divide error (SSSS:OOOO as the line shows it).
[[noreturn]] void RunErrorAt(uint8_t code, uint16_t seg, uint16_t ofs);

// Standard output; the text console installs its own writer at start-up.
using OutputProc = void (*)(TextRef text);
extern OutputProc StandardOutput;
// Where the run-time error line goes: standard output, and once the text
// console has started, the console on the whole screen from its cursor, so
// that no window open at the time (the one-row title window) scrolls it away.
extern OutputProc ErrorOutput;
void WriteDosHandle(TextRef text);
