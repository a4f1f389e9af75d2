// What stays in memory while a game runs. After the load-and-execute call the
// program only swaps the vectors back, writes the error line when the game
// could not start, gives its vectors back and ends. The functions and data
// that does so are marked here, so that a platform whose memory the game
// shares keeps them and gives the rest of the program to the game; where the
// whole program stays (the host), the marks change nothing but a section name.
// A function used after the game that is not marked, and not inlined into one
// that is, is found by the DOS build's check and fails the build.
#pragma once

#define RESIDENT __attribute__((section(".text.resident")))
#define RESIDENT_CONST __attribute__((section(".rodata.resident")))
#define RESIDENT_DATA __attribute__((section(".bss.resident")))  // zero at start-up
// Resident data that is written before each use, for the load-and-execute:
// not cleared at start-up, as it lies where code that runs once at start-up
// (RUNS_ONCE) was loaded.
#define EXEC_DATA __attribute__((section(".bss.exec")))
// Code that runs once, while the program starts, and never again: on DOS it
// is loaded where EXEC_DATA lies later.
#define RUNS_ONCE __attribute__((section(".text.once"), noinline))
// What a resident function does before the game, kept out of it so that it
// does not stay in memory too: never inlined into its caller.
#define NOT_RESIDENT __attribute__((noinline))
