// DOS error codes: what a DOS call returns in AX with the carry flag set, as
// the emulated DOS answers the system's calls and the game runner answers a
// load-and-execute call it refuses, and the words a message says them in.
#pragma once
#include <cstdint>

constexpr uint16_t DosInvalidFunction = 1;
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DosPathNotFound = 3;
constexpr uint16_t DosTooManyOpenFiles = 4;
constexpr uint16_t DosAccessDenied = 5;
constexpr uint16_t DosInvalidHandle = 6;
constexpr uint16_t DosNotEnoughMemory = 8;
constexpr uint16_t DosBadEnvironment = 10;
constexpr uint16_t DosInvalidFormat = 11;
constexpr uint16_t DosInvalidAccessCode = 12;

// The words for the codes a load-and-execute call gives ("file not found"
// and the like); "an error" for any other.
inline const char* DosErrorText(long code)
{
    switch (code) {
    case DosFileNotFound: return "file not found";
    case DosPathNotFound: return "path not found";
    case DosTooManyOpenFiles: return "too many open files";
    case DosAccessDenied: return "access denied";
    case DosNotEnoughMemory: return "not enough memory";
    case DosBadEnvironment: return "bad environment";
    case DosInvalidFormat: return "invalid program format";
    default: return "an error";
    }
}
