// The test driver's assembly. KeyboardHook, its handler of INT 16h: each time
// the program it runs asks the keyboard BIOS for a key (functions 00h, 01h,
// 10h, 11h) it notes the caller's code segment, switches to a stack of its
// own, calls ServeKeyboardPoll and passes the call on to the BIOS unchanged;
// calls made while ServeKeyboardPoll runs pass straight on. NoWaitHook, for
// INT 15h on a PCjr: the wait service answers "not supported", as the PCjr's
// own BIOS does. ExecChild, load-and-execute with the driver's stack
// kept in the code segment, since the seam's Intr keeps its own there too and
// ServeKeyboardPoll calls Intr while the EXEC is still under way.
#pragma once
#include <stdint.h>

extern "C" {
extern uint16_t OldKeyboardVector[2];  // offset, segment: as a far jump reads it
extern volatile uint8_t HookBusy;      // 1 while ServeKeyboardPoll or DosHook runs
extern uint16_t CallerCS;              // the code segment the INT 16h came from
void KeyboardHook();
extern uint16_t OldWaitVector[2];
void NoWaitHook();
extern uint16_t OldDosVector[2];
// Its handler of INT 08h for a profile: while Sampling is set, each timer
// interrupt notes the interrupted IP and CS in Samples, up to SampleLimit of
// them; the timer runs ProfileRate times as fast as the BIOS's, whose own
// handler gets every ProfileRate-th interrupt, so the BIOS's time holds.
extern uint16_t OldTimerVector[2];
extern volatile uint8_t Sampling;
extern uint16_t SampleCount;
const uint16_t SampleLimit = 2048;
const uint16_t ProfileRate = 256;
extern uint16_t Samples[2 * SampleLimit];
void TimerHook();
// Its handler of INT 21h: at each load-and-execute it fills the largest free
// block with CCh first, then passes the call on; with FillDone set it passes
// the next one on as it is and clears the flag.
void DosHook();
extern uint8_t FillDone;
// The handler's fill, for the driver's own load: made before it notes the
// time, so that the time from the load to the first key is the program's.
__attribute__((regparm(0))) void FillFreeMemory();
void ServeKeyboardPoll();  // the driver's; runs on the handler's stack, DS = ES = SS = CS

// INT 21h AX=4B00h with DS:DX = path, ES:BX = parameter block, both in the
// program's segment. Returns AX, with bit 16 set when DOS refused (carry).
// With ExecWithEspSet, the call is made with ESP's upper half set, which DOS
// leaves so for the program it starts; the driver's own ESP comes back whole.
extern uint8_t ExecWithEspSet;
__attribute__((regparm(0))) uint32_t ExecChild(uint32_t pathOfs, uint32_t blockOfs);
}
