// Cell writer: the bytes that take the terminal from the screen it shows to
// the next one, with the terminal's own sequences. Only the cells that look
// different are written (a blank without underline or reverse video looks
// like any other of its background), the cursor is moved the shortest way,
// runs of one glyph are repeated and runs of blanks erased where the terminal
// can and that is shorter, the renditions and colours that change are set in
// one sequence where the terminal's are all SGR, and they stay as the last
// cell left them until the next update needs others. A screen whose contents
// are unknown is cleared first, in its most common background where the
// terminal erases in the current one, and only what differs from that is
// drawn. What a cell looks like is
// cell_look.h's; the session around it is terminal.h's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A cell as the terminal draws it: the glyph, the terminal's colour numbers
// (NoColour where it draws none) and the renditions.
struct DrawnCell {
    char32_t CodePoint = U' ';
    uint8_t Fg = NoColour, Bg = NoColour;
    bool Bold = false, Underline = false, Blink = false, Reverse = false;

    static constexpr uint8_t NoColour = 0xFF;
    bool operator==(const DrawnCell&) const = default;
};

// The terminal's sequences (terminfo strings, empty where it has none).
// Cup, Cuf, Setaf, Setab, Rep and Ech take parameters.
struct TerminalSequences {
    std::string Cup, Cuf, Cr, Sgr0, Bold, Underline, Blink, Reverse, Setaf, Setab, Clear, Rep, Ech;
    // One row down in the same column; often a line feed, which the tty
    // must then pass on as it is (no ONLCR).
    std::string Cud1;
    // Erasing fills with the current background (bce), not the default one.
    bool BackColourErase = false;
    // Writing the bottom-right cell would scroll the screen (auto margins
    // without the xterm's delayed wrap): that cell is left alone.
    bool BottomRightScrolls = false;
    // Setaf and Setab take a colour as 0xRRGGBB, not a palette number (a
    // direct-colour description: the RGB flag, or 2^24 colours); the 16
    // colours are then sent as the VGA shows them.
    bool DirectColour = false;
};

// The 16 colours, by the terminal's numbers (0 black, 1 red, ... 8 to 15
// the bright ones), as 0xRRGGBB: the VGA's palette.
uint32_t RgbOfColour(uint8_t colour);

// The sequences of the terminal description that is set up.
TerminalSequences ReadTerminalSequences();

// Whether two cells look the same: blanks without underline or reverse video
// by their background alone.
bool LookAlike(const DrawnCell& a, const DrawnCell& b);

class CellWriter {
public:
    static constexpr int Rows = 25, Columns = 80;

    explicit CellWriter(TerminalSequences sequences);
    // The terminal's contents, cursor and rendition are unknown (it was
    // resized or used by another program): the next Write clears it first
    // (or writes every cell, where the terminal cannot clear).
    void Forget();
    // Appends to `out` what makes the terminal show `cells` (Rows x Columns,
    // row by row).
    void Write(const std::vector<DrawnCell>& cells, std::string& out);
    // Appends the move of the cursor to a cell (0-based).
    void MoveTo(int row, int column, std::string& out);
    // Appends what puts the renditions and colours back to normal, when they
    // may be other: before the terminal is given away or something else is
    // written to it.
    void Reset(std::string& out);

private:
    std::string RenditionBytes(const DrawnCell& cell, bool& resets) const;
    void SetRendition(const DrawnCell& cell, std::string& out);
    void Put(const DrawnCell& cell, int row, int column, std::string& out);
    void Clear(const DrawnCell& background, std::string& out);
    void ClearAndWrite(const std::vector<DrawnCell>& cells, std::string& out);
    void WriteRun(const std::vector<DrawnCell>& cells, int row, int column, int count, std::string& out);
    int NextChange(const std::vector<DrawnCell>& cells, int row, int column) const;
    template <size_t N>
    const std::string& Made(std::string (&made)[N], const std::string& format, int index, int parameter) const;
    std::string MoveBytes(int row, int column) const;
    std::string MoveBytesFrom(int fromColumn, int row, int column) const;

    TerminalSequences Seq;
    std::vector<DrawnCell> Shown;  // what the terminal shows; empty while unknown
    int Row = -1, Column = -1;     // the cursor, -1 while unknown
    DrawnCell Rendition;           // the colours and renditions in effect
    bool RenditionKnown = false;
    // Sgr0 is written in full after a Forget; then, where it is an SGR with
    // only character set changes around it, as the parameter 0 of one SGR.
    bool Sgr0Written = false;
    std::string Sgr0AsParameter;  // "0" where Sgr0 is such an SGR, else empty
    // The colour, move and erase sequences made so far, by parameter.
    mutable std::string SetafMade[16], SetabMade[16], CufMade[Columns + 1], EchMade[Columns + 1], Scratch;
};
