// The keys of the terminal as the emulated keyboard takes them: what a key
// that curses reports, or a plain byte typed, is to the BIOS.
#pragma once
#include <cstdint>

enum class KeyKind { None, Bios, Break, Resize };

struct KeyAction {
    KeyKind Kind;
    uint16_t BiosKey;  // scan code high, character low; for KeyKind::Bios

    bool operator==(const KeyAction&) const = default;
};

// What a key read from curses means to the emulated PC. isKeyCode: curses
// reports a key code (KEY_UP, KEY_F(1), KEY_RESIZE...); otherwise `code` is
// the character typed, in raw mode (Ctrl-C arrives as 3).
KeyAction KeyActionOf(bool isKeyCode, uint32_t code);
