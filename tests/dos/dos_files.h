// Files for the DOS test programs: reading a whole small file, writing bytes
// from near or far memory through DOS handles, and result files of
// "name=value" lines with values in hexadecimal, which the host side reads.
#pragma once
#include <stdint.h>

// The program's own segment: the PSP's, with code, data and stack in it.
uint16_t OwnSegment();

// Reads up to `capacity` bytes of a file into `buffer`; the count read, or
// -1 when the file cannot be opened.
int ReadSmallFile(const char* name, uint8_t* buffer, uint16_t capacity);

// Creates (or truncates) a file and writes `bytes` bytes from seg:ofs into it.
// False when DOS refuses the file or writes less.
bool WriteFarFile(const char* name, uint16_t seg, uint16_t ofs, uint16_t bytes);

// A result file being put together in a buffer of the module's own.
void ResultStart();
void ResultText(const char* name, const char* value);
void ResultHex(const char* name, uint32_t value, uint8_t digits);
// The bytes as two hexadecimal digits each, without separators.
void ResultBytes(const char* name, const uint8_t* bytes, uint16_t count);
void ResultFarBytes(const char* name, uint16_t seg, uint16_t ofs, uint16_t count);
bool ResultWrite(const char* fileName);
