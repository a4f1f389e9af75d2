// Where a DOS program's own path lies in its environment block.
#pragma once
#include <stdint.h>
#include "system/pc.h"

// The path follows the environment's strings: after the empty string that
// ends them and a word count, zero-terminated. Its offset in the block at
// segment `env` (PSP:2Ch); the walk stops within the block's 32 KB.
inline uint16_t ProgramPathAt(uint16_t env)
{
    uint16_t at = 0;
    while (at < 0x7FFF && !(PeekByte(env, at) == 0 && PeekByte(env, at + 1) == 0))
        ++at;
    return static_cast<uint16_t>(at + 4);  // the two zeros and the count
}
