// Text console: owns the cursor, the console window and the attribute that all
// text written through it takes, and the key reads, waits and speaker tones the
// system makes. Positions are 1-based and relative to ConsoleWindow.
#pragma once
#include <stdint.h>
#include "system/text.h"

// Top-left and bottom-right cells of the console window, counted from 0.
struct TConsoleWindow {
    uint8_t Left, Top, Right, Bottom;
};

extern uint8_t ConsoleAttr;           // attribute of every character the console writes
extern TConsoleWindow ConsoleWindow;  // the window stack sets these bytes directly
extern bool CtrlBreakExit;            // Ctrl-Break ends the program with exit code 255

void ConsoleInit();
void SetConsoleWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void MoveCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();
void ConsoleWrite(TextRef text);
void ConsoleWriteRepeated(uint8_t ch, uint8_t count);
// A character where the console's cursor is, the visible cursor left behind
// until the next write shows it: for a text written a character at a time.
void ConsolePut(uint8_t ch);
inline void ConsoleWriteChar(uint8_t ch)
{
    ConsoleWriteRepeated(ch, 1);
}
void ConsoleNewLine();
bool KeyWaiting();
uint8_t GetKeyChar();
void WaitMs(uint16_t ms);
void SpeakerOn(uint16_t hz);
void SpeakerOff();
