// The terminal's key decoder: turns the raw bytes a terminal sends into the
// keys of the emulated keyboard. Owns the escape sequences (CSI and SS3, with
// modifiers, the keypad in either mode, the Linux console's function keys),
// UTF-8, and when a lone Esc is the Esc key; what a plain byte is, is
// KeyActionOf's. Knows no clock: the caller says when the Esc delay is over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/host/terminal/terminal_keys.h"

// How long the bytes of one key may lie apart, from ESCDELAY (milliseconds,
// as curses reads it); unset or unreadable: 100 ms, which keeps an arrow
// whose bytes come 50 ms apart an arrow, while Esc alone still answers
// within a tenth of a second.
int EscDelayMsOf(const char* escdelay);

class KeyDecoder {
public:
    // One byte from the terminal; the keys it completes are appended to out.
    // A sequence that is not a key the PC has is swallowed whole.
    void Feed(uint8_t byte, std::vector<KeyAction>& out);
    // No byte came for the Esc delay: a lone Esc is the Esc key, and a
    // sequence cut short is dropped.
    void Expire(std::vector<KeyAction>& out);
    // A sequence has begun: the next byte is awaited for the Esc delay.
    bool Waiting() const { return Length > 0 || Utf8Left > 0; }

private:
    void Finish(std::vector<KeyAction>& out);
    uint8_t Bytes[32] = {};  // the sequence so far, from its Esc
    size_t Length = 0;
    int Utf8Left = 0;        // continuation bytes still to come of a UTF-8 character
};
