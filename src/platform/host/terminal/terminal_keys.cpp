// The terminal's pure rules: which BIOS key a byte typed is, which cursor
// visibility shows the BIOS cursor shape, and when the terminal is too small.
#include <string>
#include "platform/host/terminal/terminal.h"

// The scan codes of a US keyboard: each row of keys in order, unshifted and
// shifted, starting at the scan code of its first key.
static const struct {
    const char* Plain;
    const char* Shifted;
    uint8_t FirstScan;
} KeyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

static uint8_t ScanCodeOf(char ch)
{
    if (ch == ' ')
        return 0x39;
    for (const auto& row : KeyRows)
        for (int i = 0; row.Plain[i]; ++i)
            if (row.Plain[i] == ch || row.Shifted[i] == ch)
                return static_cast<uint8_t>(row.FirstScan + i);
    return 0;
}

static KeyAction Bios(uint16_t key)
{
    return KeyAction{KeyKind::Bios, key};
}

KeyAction KeyActionOf(uint32_t code)
{
    switch (code) {
    case 3: return KeyAction{KeyKind::Break, 0};
    case 8: case 127: return Bios(0x0E08);
    case 9: return Bios(0x0F09);
    case 10: case 13: return Bios(0x1C0D);  // Return arrives as CR, or as LF if the tty maps it
    case 27: return Bios(0x011B);
    case 28: return Bios(0x2B1C);
    case 29: return Bios(0x1B1D);
    case 30: return Bios(0x071E);
    case 31: return Bios(0x0C1F);
    }
    // 0 (Ctrl-Space) is left out: the empty key word stands for Ctrl-Break.
    if (code >= 1 && code <= 26)
        return Bios(static_cast<uint16_t>((ScanCodeOf(static_cast<char>('a' + code - 1)) << 8) | code));
    if (code >= 0x20 && code < 0x7F)
        return Bios(static_cast<uint16_t>((ScanCodeOf(static_cast<char>(code)) << 8) | code));
    return KeyAction{KeyKind::None, 0};
}

int CursorVisibilityOf(bool hidden, uint8_t startLine, bool monochrome)
{
    if (hidden)
        return 0;
    int cellLines = monochrome ? 14 : 8;
    return (startLine & 0x1F) * 2 >= cellLines ? 1 : 2;
}

bool TerminalTooSmall(int rows, int columns)
{
    return rows < 25 || columns < 80;
}

std::string TooSmallNotice(int rows, int columns)
{
    std::string text = "KALDRO needs a terminal of at least 80x25; this one is " + std::to_string(columns) + "x" +
                       std::to_string(rows) + ".\nEnlarge the window, or press Esc, q or Ctrl-C to leave.";
    // Broken at the last space before each line would run past the window's
    // width, so that no word (nor the full stop) wraps on its own; a word
    // wider than the window is broken where the window ends.
    size_t lineStart = 0, space = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lineStart = i + 1;
            space = std::string::npos;
            continue;
        }
        if (text[i] == ' ')
            space = i;
        if (static_cast<int>(i - lineStart) >= columns && space != std::string::npos) {
            text[space] = '\n';
            lineStart = space + 1;
            space = std::string::npos;
        }
    }
    return text;
}
