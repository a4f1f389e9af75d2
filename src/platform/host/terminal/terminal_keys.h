// The keys of the terminal as the emulated keyboard takes them: what a plain
// byte typed is to the BIOS (the key decoder owns the escape sequences).
#pragma once
#include <cstdint>

enum class KeyKind { None, Bios, Break };

struct KeyAction {
    KeyKind Kind;
    uint16_t BiosKey;  // scan code high, character low; for KeyKind::Bios

    bool operator==(const KeyAction&) const = default;
};

// What a character typed means to the emulated PC: `code` as the terminal
// sends it in raw mode (Ctrl-C arrives as 3); none above 7Eh is a key.
KeyAction KeyActionOf(uint32_t code);
