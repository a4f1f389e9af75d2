// fontgen: turns the hand-drawn glyph file (src/screen/font_glyphs.txt) into the
// C++ byte table ScreenFont, the packed glyphs that the launcher unpacks into
// the character generator.
//
//   fontgen <font_glyphs.txt> <out.cpp>
//
// The glyph file holds 256 glyphs in code order 00h..FFh. Each starts with a
// header line "== XX description" (XX: two upper-case hex digits, the
// description optional) followed by exactly 16 rows of exactly 8 characters,
// '.' for background and '#' for foreground, top scan line first. Between
// glyphs, blank lines are skipped and lines starting with '#' are comments;
// inside a glyph every line is a row, so a row such as "##...##." is never
// taken for a comment. Any fault is reported as "file:line: message" on stderr
// and the exit code is 1; the output file is only written for a valid input.
//
// The generated source must also build for the 16-bit DOS target, which has no
// standard library: it includes nothing but screen/font.h.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

constexpr int GlyphCount = 256;
constexpr int GlyphRows = 16;
constexpr int GlyphColumns = 8;

using FontTable = std::array<uint8_t, GlyphCount * GlyphRows>;

struct ParseError {
    int Line;
    std::string Message;
};

std::string Hex2(int value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A line made only of '.' and '#' that is exactly one row wide: outside a glyph
// it can only be a row too many, never a comment.
bool LooksLikeRow(const std::string& line)
{
    return line.size() == GlyphColumns && line.find_first_not_of(".#") == std::string::npos;
}

// The code in a "== XX" header, or nothing if the line is not a valid header.
std::optional<int> HeaderCode(const std::string& line)
{
    if (line.size() < 5 || line.compare(0, 3, "== ") != 0)
        return std::nullopt;
    int high = HexDigit(line[3]);
    int low = HexDigit(line[4]);
    if (high < 0 || low < 0)
        return std::nullopt;
    if (line.size() > 5 && line[5] != ' ')
        return std::nullopt;
    return high * 16 + low;
}

// Parses the whole glyph file; on the first fault returns it instead of a table.
std::optional<ParseError> ParseGlyphs(std::istream& in, FontTable& font)
{
    int nextCode = 0;      // the code the next header must carry
    int rowsLeft = 0;      // rows still owed by the glyph being read
    int lineNo = 0;
    std::array<int, GlyphCount> headerLines{};  // where each glyph read so far starts
    std::string line;

    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        if (rowsLeft > 0) {
            int row = GlyphRows - rowsLeft;
            int code = nextCode - 1;
            if (HeaderCode(line) || line.empty())
                return ParseError{lineNo, "glyph " + Hex2(code) + " (line " + std::to_string(headerLines[code]) +
                                              ") has " + std::to_string(row) + " rows, expected " +
                                              std::to_string(GlyphRows)};
            if (line.size() != GlyphColumns)
                return ParseError{lineNo, "row has " + std::to_string(line.size()) + " characters, expected " +
                                              std::to_string(GlyphColumns)};
            uint8_t bits = 0;
            for (int col = 0; col < GlyphColumns; ++col) {
                char c = line[col];
                if (c == '#')
                    bits |= static_cast<uint8_t>(0x80 >> col);
                else if (c != '.')
                    return ParseError{lineNo, std::string("row may only hold '.' and '#', found '") + c + "'"};
            }
            font[code * GlyphRows + row] = bits;
            --rowsLeft;
            continue;
        }

        if (line.empty())
            continue;
        if (LooksLikeRow(line))
            return ParseError{lineNo, "row outside a glyph; glyph " + Hex2(nextCode - 1) + " already has " +
                                          std::to_string(GlyphRows) + " rows"};
        if (line[0] == '#')
            continue;

        std::optional<int> code = HeaderCode(line);
        if (!code)
            return ParseError{lineNo, "expected a glyph header \"== XX\" with two upper-case hex digits"};
        if (nextCode >= GlyphCount)
            return ParseError{lineNo, "glyph " + Hex2(*code) + " after the last glyph FF"};
        if (*code < nextCode)
            return ParseError{lineNo, "glyph " + Hex2(*code) + " appears again; it already starts on line " +
                                          std::to_string(headerLines[*code])};
        if (*code != nextCode)
            return ParseError{lineNo, "glyph " + Hex2(*code) + " out of order, expected " + Hex2(nextCode)};
        headerLines[*code] = lineNo;
        ++nextCode;
        rowsLeft = GlyphRows;
    }

    if (rowsLeft > 0)
        return ParseError{lineNo, "file ends inside glyph " + Hex2(nextCode - 1) + " after " +
                                      std::to_string(GlyphRows - rowsLeft) + " rows"};
    if (nextCode < GlyphCount)
        return ParseError{lineNo, "file ends before glyph " + Hex2(nextCode) + "; all 256 glyphs 00..FF are needed"};
    return std::nullopt;
}

// The table as the program keeps it: for each glyph in code order a byte with
// its first inked scan line in the high nibble and its last in the low one,
// then those lines; a blank glyph is the byte F0h alone. Most glyphs leave
// their top and bottom lines blank, so this takes about 2,500 bytes of the
// program's image instead of 4,096.
std::string GenerateSource(const FontTable& font)
{
    std::ostringstream out;
    std::ostringstream body;
    int bytes = 0;
    for (int code = 0; code < GlyphCount; ++code) {
        const uint8_t* lines = &font[code * GlyphRows];
        int first = 0, last = GlyphRows - 1;
        while (first < GlyphRows && lines[first] == 0)
            ++first;
        while (last >= first && lines[last] == 0)
            --last;
        // Only the code goes into the comment: a description such as '\' could
        // otherwise continue the comment onto the next line.
        body << "    /* " << Hex2(code) << " */";
        if (first > last) {
            body << " 0xF0,\n";
            ++bytes;
            continue;
        }
        body << " 0x" << Hex2(first << 4 | last) << ",";
        for (int row = first; row <= last; ++row)
            body << " 0x" << Hex2(lines[row]) << ",";
        body << "\n";
        bytes += 1 + last - first + 1;
    }
    out << "// Generated from font_glyphs.txt by fontgen; edit the glyph file, not this.\n"
        << "#include \"screen/font.h\"\n"
        << "const uint8_t ScreenFont[" << bytes << "] = {\n"
        << body.str() << "};\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: fontgen <font_glyphs.txt> <out.cpp>\n";
        return 1;
    }
    const std::string inPath = argv[1];
    const std::string outPath = argv[2];

    std::ifstream in(inPath, std::ios::binary);
    if (!in) {
        std::cerr << inPath << ":0: cannot open the glyph file\n";
        return 1;
    }
    FontTable font{};
    if (std::optional<ParseError> error = ParseGlyphs(in, font)) {
        std::cerr << inPath << ":" << error->Line << ": " << error->Message << "\n";
        return 1;
    }
    if (in.bad()) {
        std::cerr << inPath << ":0: read error\n";
        return 1;
    }

    const std::string source = GenerateSource(font);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::cerr << outPath << ":0: cannot write the generated table\n";
        std::remove(outPath.c_str());
        return 1;
    }
    return 0;
}
