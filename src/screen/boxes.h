// Boxes, frames and centred text: draws frames in fifteen border styles, filled
// boxes and titles straight into video memory, and centres a text on the text
// console's current line. Keeps no state of its own.
#pragma once
#include <stdint.h>
#include "system/text.h"

// Each style: top-left, top-right, bottom-left, bottom-right, top line,
// bottom line, sides. 0-2 blank, ASCII and solid; 3-8 in code page 437
// positions; 9-14 the same frames at their MIK positions.
extern const uint8_t BorderStyles[15][7];
// The launcher's two frames, at their MIK positions.
constexpr uint8_t SingleFrame = 9;
constexpr uint8_t DoubleFrame = 12;

// `count` copies of ch from (column, row) on, straight into video memory; a
// count of 81 to 255 gives one single ch (a width that went below zero).
void RepeatCharAt(uint8_t column, uint8_t row, uint8_t attr, uint8_t ch, uint8_t count);
void FillBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fg, uint8_t bg);
void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fg, uint8_t bg, uint8_t style);
void DrawBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fg, uint8_t bg, uint8_t style);
void CenterTitle(uint8_t left, uint8_t right, uint8_t row, uint8_t fg, uint8_t bg, TextRef title);
void WriteCentered(uint8_t width, bool newLine, TextRef text);
