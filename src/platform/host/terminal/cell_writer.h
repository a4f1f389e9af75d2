// Cell writer: the bytes that take the terminal from the screen it shows to
// the next one, with the terminal's own sequences. Only the cells that changed
// are written, the cursor is moved the shortest way, and the colours and
// renditions stay as the last cell left them until the next update needs
// others: curses puts them back to normal after every update, 24 bytes a key
// press for nothing to see. What a cell looks like is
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
// Cup, Cuf, Setaf and Setab take parameters.
struct TerminalSequences {
    std::string Cup, Cuf, Cr, Sgr0, Bold, Underline, Blink, Reverse, Setaf, Setab;
    // Writing the bottom-right cell would scroll the screen (auto margins
    // without the xterm's delayed wrap): that cell is left alone.
    bool BottomRightScrolls = false;
};

// The sequences of the terminal curses has set up.
TerminalSequences ReadTerminalSequences();

class CellWriter {
public:
    static constexpr int Rows = 25, Columns = 80;

    explicit CellWriter(TerminalSequences sequences) : Seq(std::move(sequences)) {}
    // The terminal's contents, cursor and rendition are unknown (it was
    // cleared, repainted by curses or used by another program): the next
    // Write writes every cell.
    void Forget();
    // Appends to `out` what makes the terminal show `cells` (Rows x Columns,
    // row by row).
    void Write(const std::vector<DrawnCell>& cells, std::string& out);
    // Appends the move of the cursor to a cell (0-based).
    void MoveTo(int row, int column, std::string& out);
    // Appends what puts the renditions and colours back to normal, when they
    // may be other: before curses draws or the terminal is given away, as
    // curses believes them normal.
    void Reset(std::string& out);

private:
    void SetRendition(const DrawnCell& cell, std::string& out);
    void Put(const DrawnCell& cell, int row, int column, std::string& out);
    std::string MoveBytes(int row, int column) const;

    TerminalSequences Seq;
    std::vector<DrawnCell> Shown;  // what the terminal shows; empty while unknown
    int Row = -1, Column = -1;     // the cursor, -1 while unknown
    DrawnCell Rendition;           // the colours and renditions in effect
    bool RenditionKnown = false;
};
