#include "platform/host/terminal/cell_look.h"
#include <algorithm>
#include "system/mik.h"

const char16_t Cp437CodePoints[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    // FFh, a no-break space in the code page, is shown as a plain blank.
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,
};

// PC colour number (bits blue, green, red, intensity) to ANSI colour number
// (bits red, green, blue): blue 1 is ANSI 4, brown 6 is ANSI 3 (yellow).
static const uint8_t AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

static CellLook MonochromeLook(CellLook look, uint8_t attr, bool blinking)
{
    // The monochrome monitor knows only these patterns of foreground (bits
    // 0-2) and background (bits 4-6): black on black shows nothing, black on
    // white is reverse video, blue on black is underlined; bit 3 is the
    // intensity, bit 7 blinks.
    uint8_t pattern = attr & 0x77;
    look.Fg = 7;
    look.Bg = 0;
    if (pattern == 0x00) {
        look.CodePoint = U' ';
        return look;
    }
    look.Reverse = pattern == 0x70;
    look.Underline = pattern == 0x01;
    look.Bold = (attr & 0x08) != 0;
    look.Blink = blinking && (attr & 0x80) != 0;
    return look;
}

CellLook LookOfCell(uint8_t ch, uint8_t attr, bool mikGlyphs, bool blinking, Adapter adapter)
{
    CellLook look{};
    look.CodePoint = mikGlyphs ? MikCodePoints[ch] : Cp437CodePoints[ch];
    if (adapter == Adapter::Mda)
        return MonochromeLook(look, attr, blinking);
    look.Fg = attr & 0x0F;
    if (blinking) {
        look.Bg = (attr >> 4) & 0x07;
        look.Blink = (attr & 0x80) != 0;
    } else {
        look.Bg = attr >> 4;
    }
    return look;
}

bool GlyphsAreMik(Adapter adapter, bool romFontActive)
{
    return !romFontActive || adapter == Adapter::Cga || adapter == Adapter::Mda;
}

bool GlyphsAreMik(const EmulatedPc& pc)
{
    return GlyphsAreMik(pc.TheAdapter, pc.RomFontActive());
}

uint8_t AnsiColourOf(uint8_t pcColour)
{
    return static_cast<uint8_t>(AnsiOfPc[pcColour & 7] | (pcColour & 8));
}

Adapter MonitorOf(const EmulatedPc& pc)
{
    return pc.Mode() == 7 ? Adapter::Mda : pc.TheAdapter;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

static void AddParameter(std::string& sgr, int parameter)
{
    if (!sgr.empty())
        sgr += ';';
    sgr += std::to_string(parameter);
}

bool ShownBold(const CellLook& look, int colours)
{
    return look.Bold || (colours == 8 && look.Fg >= 8);
}

DrawnCell DrawnCellOf(const CellLook& look, int colours)
{
    DrawnCell cell{look.CodePoint, DrawnCell::NoColour, DrawnCell::NoColour, ShownBold(look, colours),
                   look.Underline, look.Blink, look.Reverse};
    if (colours > 0) {
        cell.Fg = AnsiColourOf(colours >= 16 ? look.Fg : look.Fg & 7);
        cell.Bg = AnsiColourOf(colours >= 16 ? look.Bg : look.Bg & 7);
    }
    return cell;
}

std::string SgrOf(const CellLook& look, int colours)
{
    std::string sgr;
    if (ShownBold(look, colours))
        AddParameter(sgr, 1);
    if (look.Underline)
        AddParameter(sgr, 4);
    if (look.Blink)
        AddParameter(sgr, 5);
    if (look.Reverse)
        AddParameter(sgr, 7);
    if (colours == 0)
        return sgr;
    if (look.Fg != 7) {
        int ansi = AnsiOfPc[look.Fg & 7];
        AddParameter(sgr, colours >= 16 && look.Fg >= 8 ? 90 + ansi : 30 + ansi);
    }
    // With 8 colours a bright background is shown as its dark one.
    int bg = colours >= 16 ? look.Bg : look.Bg & 7;
    if (bg != 0)
        AddParameter(sgr, bg >= 8 ? 100 + AnsiOfPc[bg & 7] : 40 + AnsiOfPc[bg]);
    return sgr;
}

// A cell that leaves the terminal's own background as it is.
static bool ShowsNothing(const CellLook& look)
{
    return look.CodePoint == U' ' && look.Bg == 0 && !look.Reverse && !look.Underline;
}

static std::string RowText(const std::vector<uint8_t>& cells, int row, bool mikGlyphs, bool blinking, Adapter monitor,
                           int colours)
{
    CellLook looks[80];
    int used = 0;
    for (int column = 0; column < 80; ++column) {
        size_t at = static_cast<size_t>((row - 1) * 160 + column * 2);
        looks[column] = LookOfCell(cells[at], cells[at + 1], mikGlyphs, blinking, monitor);
        if (!ShowsNothing(looks[column]))
            used = column + 1;
    }
    if (used == 0)
        return "";
    std::string out, current;  // each row starts from the terminal's normal rendition
    for (int column = 0; column < used; ++column) {
        std::string sgr = SgrOf(looks[column], colours);
        if (sgr != current) {
            if (sgr.empty())
                out += "\x1b[0m";
            else
                out += (current.empty() ? "\x1b[" : "\x1b[0;") + sgr + "m";
            current = sgr;
        }
        AppendUtf8(out, looks[column].CodePoint);
    }
    return out + "\x1b[0m";
}

std::string EndRowsText(const std::vector<uint8_t>& cells, int cursorRow, bool mikGlyphs, bool blinking,
                        Adapter monitor, int colours)
{
    std::string out;
    int last = std::min(cursorRow, 25);
    for (int row = 1; row <= last; ++row) {
        std::string text = RowText(cells, row, mikGlyphs, blinking, monitor, colours);
        if (row == cursorRow && text.empty())
            break;
        out += text + "\n";
    }
    return out;
}
