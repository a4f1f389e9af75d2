// Cell looks: what the terminal shows for a cell of the emulated text screen,
// its glyph through the loaded font's code page, its colours and its video
// attributes, and the screen rows as text with ANSI colours for the normal
// screen after the end. Pure functions; the session is terminal.h's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/host/emulated/emulated_pc.h"
#include "platform/host/terminal/cell_writer.h"

// The Unicode code point of the glyph each byte shows in the built-in font
// (code page 437); 00h and FFh are blank.
extern const char16_t Cp437CodePoints[256];

struct CellLook {
    char32_t CodePoint;
    uint8_t Fg, Bg;  // PC colours 0-15
    bool Blink, Bold, Underline, Reverse;

    bool operator==(const CellLook&) const = default;
};

// mikGlyphs: the glyphs on show are MIK's (GlyphsAreMik), otherwise code page
// 437's. blinking: attribute bit 7 blinks rather than
// brightening the background. A monochrome adapter shows no colours: its
// looks are light grey on black with the video attributes of its rules.
CellLook LookOfCell(uint8_t ch, uint8_t attr, bool mikGlyphs, bool blinking, Adapter adapter);

// Whether the glyphs on show are the MIK character set: a font of the
// system's own is loaded, or the adapter is a CGA or MDA, which has no
// character generator to load and whose character ROM held MIK on the
// Bulgarian machines the system was made for. The EGA's and VGA's own fonts
// are code page 437.
bool GlyphsAreMik(Adapter adapter, bool romFontActive);
bool GlyphsAreMik(const EmulatedPc& pc);

// The attribute rules of the monitor that shows the current mode: mode 7 is
// monochrome on any adapter.
Adapter MonitorOf(const EmulatedPc& pc);

// The ANSI colour number (0-7, and 8-15 the bright ones) of a PC colour.
uint8_t AnsiColourOf(uint8_t pcColour);

void AppendUtf8(std::string& out, char32_t codePoint);

// Whether a look is drawn bold on a terminal of `colours` colours (0, 8 or
// 16): its own bold, and with 8 colours the bright foregrounds too.
bool ShownBold(const CellLook& look, int colours);

// The cell the cell writer draws for a look on a terminal of `colours`
// colours (0, 8 or 16): its glyph and video attributes (bold as ShownBold
// says), and its ANSI colours: none without colours, the dark ones of the
// bright colours with 8.
DrawnCell DrawnCellOf(const CellLook& look, int colours);

// The SGR parameters ("1;93") that give a look on a terminal drawn with
// `colours` colours (0, 8 or 16); empty for light grey on the terminal's own
// background, which stands for the PC's default 07h.
std::string SgrOf(const CellLook& look, int colours);

// Rows 1 .. cursorRow - 1 of an 80x25 screen (`cells`: 4000 bytes, character
// then attribute), and the cursor row too when it shows anything, as UTF-8
// text: each row without its trailing blanks, its colours as SGR sequences
// ended by ESC[0m, then "\n"; a blank row is an empty line.
std::string EndRowsText(const std::vector<uint8_t>& cells, int cursorRow, bool mikGlyphs, bool blinking,
                        Adapter monitor, int colours);
