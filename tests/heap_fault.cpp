#include "heap_fault.h"
#include <stdint.h>
#include "system/heap.h"

int AllocationCount = 0;
int FailAllocation = 0;
std::function<void(uint16_t)> OnAllocation;

// The linker's --wrap for HeapAlloc(uint16_t), by its mangled name: calls
// from the system's code come here, __real_ is the heap's own.
extern "C" void* __real__Z9HeapAlloct(uint16_t bytes);

extern "C" void* __wrap__Z9HeapAlloct(uint16_t bytes)
{
    if (OnAllocation)
        OnAllocation(bytes);
    if (++AllocationCount == FailAllocation)
        while (HeapUsed() < HeapSize)
            __real__Z9HeapAlloct(8);  // the smallest block: every free one is taken
    return __real__Z9HeapAlloct(bytes);
}
