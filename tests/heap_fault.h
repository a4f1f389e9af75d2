// Heap exhaustion on demand: the test programs are linked with every call of
// HeapAlloc going through heap_fault.cpp, which counts the allocations and
// fills the arena just before the chosen one, so that it runs out there as
// the real heap does (run-time error 203).
#pragma once
#include <stdint.h>
#include <functional>

extern int AllocationCount;  // allocations since the count was last set to 0
extern int FailAllocation;   // the allocation (from 1) that finds the heap full; 0: none
extern std::function<void(uint16_t bytes)> OnAllocation;  // called before each allocation, when set
