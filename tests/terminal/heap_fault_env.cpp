// For the terminal tests' kaldro_heap_fault: the allocation that finds the
// heap full comes from KALDRO_FAIL_ALLOCATION (counted from 1), read before
// main runs.
#include <cstdlib>
#include "heap_fault.h"

static const bool FailAllocationRead = [] {
    if (const char* n = std::getenv("KALDRO_FAIL_ALLOCATION"))
        FailAllocation = std::atoi(n);
    return true;
}();
