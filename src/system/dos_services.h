// DOS services of the run-time: its start-up, which saves the interrupt vectors
// it takes over; swapping them around a child program and giving them back at
// the end; load-and-execute with DOS's error code kept in DosError; and opening
// and closing a file.
#pragma once
#include <stdint.h>
#include "system/pc.h"
#include "system/text.h"

extern uint16_t DosError;  // 0 after a successful Exec, else DOS's error code

// An interrupt vector, read and set through DOS (AH = 35h and 25h).
FarPtr GetVector(uint8_t number);
void SetVector(uint8_t number, FarPtr handler);

// The run-time's start-up: an empty heap, the 19 vectors 00h, 02h, 1Bh, 21h,
// 23h, 24h, 34h-3Fh and 75h saved, and its own handlers installed.
void RuntimeInit();

// Exchanges the 19 vectors with the saved ones: before Exec the child gets
// the vectors found at start-up, after it the run-time gets its own back.
void SwapVectors();

// Puts the vectors start-up took over (00h, 1Bh, 23h, 24h) back as it found
// them, once it has taken them; the other 15 are as found already. The
// program's end (Halt) calls it: DOS frees the program's memory, and a vector
// left pointing there, the run-time's or a game's, would send the next divide
// error or Ctrl-Break into whatever is loaded next.
void RestoreVectors();

// What 00h, 1Bh, 23h and 24h pointed at before start-up took them, in that
// order; valid once start-up has run. A DOS critical-error handler that must
// let DOS abort the program reads it to put back 00h and 1Bh, which DOS's
// abort leaves alone.
extern "C" FarPtr FoundVectors[4];

// Runs `program` (a name of up to 79 characters) with the command tail as
// given, the launcher's environment and two FCBs parsed from the tail, and
// waits for it.
void Exec(TextRef program, TextRef tail);
// The name the last Exec gave DOS: its first 79 characters.
TextRef ExecName();

// Opens a file in the current directory with a DOS access mode (0 read,
// 1 write, 2 both); true and the handle when it opened, else false and DOS's
// error code in `handle`.
bool OpenFile(TextRef name, uint8_t accessMode, uint16_t& handle);
// Reads up to `bytes` bytes into `into`; true and how many in `got` (0 at
// the end of the file), false when DOS refuses.
bool ReadFile(uint16_t handle, uint8_t* into, uint16_t bytes, uint16_t& got);
// Closing a file that opened cannot fail in an ordinary run: if it does, the
// program ends with DOS's error code as run-time error.
void CloseFile(uint16_t handle);
