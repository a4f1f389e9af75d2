// The memory functions that the compiler calls for block copies, clears and
// comparisons. The copies and the clear are string instructions: a plain loop
// could itself be turned into a call of the function it implements. The
// comparison is a plain loop, as the compiler makes no call of one.
#include <stddef.h>
#include "system/resident.h"

extern "C" {

RESIDENT void* memcpy(void* dest, const void* src, size_t n)
{
    void* d = dest;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dest;
}

RESIDENT void* memset(void* dest, int value, size_t n)
{
    void* d = dest;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return dest;
}

void* memmove(void* dest, const void* src, size_t n)
{
    if (dest <= src)
        return memcpy(dest, src, n);
    // Overlapping with the source below: copy from the top down.
    void* d = static_cast<char*>(dest) + n - 1;
    const void* s = static_cast<const char*>(src) + n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return dest;
}

int memcmp(const void* a, const void* b, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; n > 0; --n, ++p, ++q)
        if (*p != *q)
            return *p - *q;
    return 0;
}

}
