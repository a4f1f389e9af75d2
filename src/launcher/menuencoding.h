// The menu file's encodings: owns turning a line of UTF-8, MIK or ASCII into
// MIK; the parser (menufile.cpp) owns what the line says.
#pragma once
#include <stdint.h>
#include "launcher/menufile.h"

// What a file is written in, once a line with a byte over 7Fh has told it:
// the first such line that is well-formed UTF-8 makes it UTF-8, else MIK.
enum : uint8_t { EncodingUnknown, EncodingUtf8, EncodingMik };
const uint8_t NoMenuFault = 0xFF;

// The line in MIK, in place (UTF-8 only shrinks), with its new length;
// NoMenuFault, or the fault: bad bytes (control characters other than tab,
// UTF-8 that is not), or a character the font lacks, named in `glyph`.
uint8_t LineToMik(uint8_t* s, uint8_t& len, uint8_t& encoding, TextBuf<16>& glyph);
