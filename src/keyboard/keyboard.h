// Keyboard input: owns the key codes, the idle and filter hooks, the key click,
// the flush of the BIOS type-ahead buffer and the exchange with the keyboard
// controller that sets the repeat rate. Reading the keys is the console's.
#pragma once
#include <stdint.h>

// The character code of an ordinary key (1-255), or 256 + scan code for a key
// that the console reports as a 0 followed by its scan code (257-511).
using KeyCode = uint16_t;

const KeyCode KeyBackspace = 8;
const KeyCode KeyEnter = 13;
const KeyCode KeyEsc = 27;
const KeyCode KeySpace = 32;
const KeyCode KeyHome = 256 + 0x47;
const KeyCode KeyUp = 256 + 0x48;
const KeyCode KeyPgUp = 256 + 0x49;
const KeyCode KeyLeft = 256 + 0x4B;
const KeyCode KeyRight = 256 + 0x4D;
const KeyCode KeyEnd = 256 + 0x4F;
const KeyCode KeyDown = 256 + 0x50;
const KeyCode KeyPgDn = 256 + 0x51;

using IdleProc = void (*)();
// The filter gets a copy of the code: whatever it does with it, ReadKeyCode
// returns the code as read.
using KeyFilterProc = void (*)(KeyCode& code);

extern IdleProc IdleHook;        // called before every key test while ReadKeyCode waits; null: none
extern KeyFilterProc KeyFilter;  // shown every code ReadKeyCode returns; null: none
extern bool ClickEnabled;        // KeyClick sounds only while this is set

// Removes both hooks and silences the click; the keyboard's start-up step.
void KeyboardReset();
// Waits for one key press, polling so that IdleHook keeps running, and returns
// its code after one click and the filter's look at it.
KeyCode ReadKeyCode();
void KeyClick();
// Discards every keystroke waiting in the BIOS type-ahead buffer.
void FlushKeyboard();
// Discards the type-ahead, waits for one new key and discards what came with it.
void WaitAnyKey();
// Sends the keyboard its Set Typematic Rate/Delay command (F3h) and `param`:
// bits 0-4 the rate (0 fastest), bits 5-6 the delay (0 = 250 ms). True when
// both bytes were acknowledged. Interrupts are off for the whole exchange.
bool SetTypematic(uint8_t param);
// One byte to the keyboard through the controller, up to three attempts; true
// once the keyboard answers FAh.
bool SendKbdCommand(uint8_t value);
