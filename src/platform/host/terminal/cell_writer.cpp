#include "platform/host/terminal/cell_writer.h"
#include <cstring>
#include "platform/host/terminal/cell_look.h"
#include <curses.h>
#include <term.h>  // last: its capability macros have plain lower-case names

namespace {

bool SameRendition(const DrawnCell& a, const DrawnCell& b)
{
    return a.Fg == b.Fg && a.Bg == b.Bg && a.Bold == b.Bold && a.Underline == b.Underline && a.Blink == b.Blink &&
           a.Reverse == b.Reverse;
}

size_t Utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// Terminfo's delays ("$<5>") are for terminals that bytes written at once
// need not wait on.
std::string WithoutPadding(const char* bytes)
{
    std::string plain;
    for (const char* at = bytes; at && *at; ++at) {
        if (at[0] == '$' && at[1] == '<' && std::strchr(at, '>')) {
            at = std::strchr(at, '>');
            continue;
        }
        plain += *at;
    }
    return plain;
}

std::string Capability(const char* name)
{
    const char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<const char*>(-1) ? "" : WithoutPadding(value);
}

std::string WithParameters(const std::string& format, int first, int second = 0)
{
    return format.empty() ? "" : WithoutPadding(tiparm(format.c_str(), first, second));
}

// The parameters of a select-graphic-rendition sequence "ESC [ ... m", or
// false when `sgr` is another sequence.
bool SgrParameters(const std::string& sgr, std::string& parameters)
{
    if (sgr.size() < 4 || sgr.compare(0, 2, "\x1B[") != 0 || sgr.back() != 'm')
        return false;
    parameters = sgr.substr(2, sgr.size() - 3);
    return parameters.find_first_not_of("0123456789;") == std::string::npos && !parameters.empty();
}

// Two colour changes in one sequence where both are ECMA-48's SGR: the
// foreground and background of every button, two bytes less each.
std::string Merged(const std::string& first, const std::string& second)
{
    std::string a, b;
    if (SgrParameters(first, a) && SgrParameters(second, b))
        return "\x1B[" + a + ";" + b + "m";
    return first + second;
}

}  // namespace

TerminalSequences ReadTerminalSequences()
{
    TerminalSequences seq;
    seq.Cup = Capability("cup");
    seq.Cuf = Capability("cuf");
    seq.Cr = Capability("cr");
    seq.Sgr0 = Capability("sgr0");
    seq.Bold = Capability("bold");
    seq.Underline = Capability("smul");
    seq.Blink = Capability("blink");
    seq.Reverse = Capability("rev");
    seq.Setaf = Capability("setaf");
    seq.Setab = Capability("setab");
    seq.BottomRightScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    return seq;
}

void CellWriter::Reset(std::string& out)
{
    if (!RenditionKnown || !(Rendition == DrawnCell{Rendition.CodePoint}))
        out += Seq.Sgr0;
    Rendition = DrawnCell{};
    RenditionKnown = true;
}

void CellWriter::Forget()
{
    Shown.clear();
    Row = Column = -1;
    RenditionKnown = false;
}

// The cheapest way there: the cursor address, or along the row from the
// cursor or from the row's start.
std::string CellWriter::MoveBytes(int row, int column) const
{
    std::string best = WithParameters(Seq.Cup, row, column);
    if (Row == row && Column >= 0) {
        std::string along = column > Column ? WithParameters(Seq.Cuf, column - Column) : "";
        if (!along.empty() && along.size() < best.size())
            best = along;
        std::string fromStart = Seq.Cr + (column == 0 ? "" : WithParameters(Seq.Cuf, column));
        if (!Seq.Cr.empty() && (column == 0 || !Seq.Cuf.empty()) && fromStart.size() < best.size())
            best = fromStart;
    }
    return best;
}

void CellWriter::MoveTo(int row, int column, std::string& out)
{
    if (Row == row && Column == column)
        return;
    out += MoveBytes(row, column);
    Row = row;
    Column = column;
}

void CellWriter::SetRendition(const DrawnCell& cell, std::string& out)
{
    if (RenditionKnown && SameRendition(cell, Rendition))
        return;
    DrawnCell now = RenditionKnown ? Rendition : DrawnCell{};
    // Renditions are turned off all at once, and the colours with them.
    bool off = !RenditionKnown || (now.Bold && !cell.Bold) || (now.Underline && !cell.Underline) ||
               (now.Blink && !cell.Blink) || (now.Reverse && !cell.Reverse) ||
               (now.Fg != DrawnCell::NoColour && cell.Fg == DrawnCell::NoColour) ||
               (now.Bg != DrawnCell::NoColour && cell.Bg == DrawnCell::NoColour);
    if (off) {
        out += Seq.Sgr0;
        now = DrawnCell{};
    }
    if (cell.Bold && !now.Bold)
        out += Seq.Bold;
    if (cell.Underline && !now.Underline)
        out += Seq.Underline;
    if (cell.Blink && !now.Blink)
        out += Seq.Blink;
    if (cell.Reverse && !now.Reverse)
        out += Seq.Reverse;
    std::string fg = cell.Fg != now.Fg ? WithParameters(Seq.Setaf, cell.Fg) : "";
    std::string bg = cell.Bg != now.Bg ? WithParameters(Seq.Setab, cell.Bg) : "";
    out += Merged(fg, bg);
    Rendition = cell;
    RenditionKnown = true;
}

void CellWriter::Put(const DrawnCell& cell, int row, int column, std::string& out)
{
    SetRendition(cell, out);
    AppendUtf8(out, cell.CodePoint);
    Shown[static_cast<size_t>(row * Columns + column)] = cell;
    // Past the last column the cursor waits to wrap, differently on
    // different terminals: the next move is by address.
    Column = column + 1 < Columns ? column + 1 : -1;
    if (Column < 0)
        Row = -1;
}

void CellWriter::Write(const std::vector<DrawnCell>& cells, std::string& out)
{
    bool all = Shown.size() != cells.size();
    if (all)
        Shown.assign(cells.size(), DrawnCell{});
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const DrawnCell& cell = cells[static_cast<size_t>(row * Columns + column)];
            if (!all && cell == Shown[static_cast<size_t>(row * Columns + column)])
                continue;
            if (Seq.BottomRightScrolls && row == Rows - 1 && column == Columns - 1)
                continue;
            // Unchanged cells up to this one are written again where that is
            // cheaper than moving over them.
            if (Row == row && Column >= 0 && Column < column && RenditionKnown) {
                size_t bytes = 0;
                bool same = true;
                for (int k = Column; k < column && same; ++k) {
                    const DrawnCell& between = cells[static_cast<size_t>(row * Columns + k)];
                    same = SameRendition(between, Rendition);
                    bytes += Utf8Length(between.CodePoint);
                }
                if (same && bytes <= MoveBytes(row, column).size())
                    for (int k = Column; k < column; ++k)
                        Put(cells[static_cast<size_t>(row * Columns + k)], row, k, out);
            }
            MoveTo(row, column, out);
            Put(cell, row, column, out);
        }
    }
}
