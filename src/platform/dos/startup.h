// The entry of a DOS program of this project, called by the start-up code
// once the stack, the uninitialised data and the memory block are set up.
// Returning ends the program with exit code 0.
#pragma once

void ProgramMain();
