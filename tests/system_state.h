// Test support shared by the tests and the fuzzers: the system's module state
// as the program finds it when it is loaded.
#pragma once

// Puts every module's shared state back as the program finds it when it is
// loaded (zeroed data, standard output on the DOS handle) and empties the
// heap, so that a run does not see what an earlier one left in one process.
void ResetSystemState();
