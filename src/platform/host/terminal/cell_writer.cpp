#include "platform/host/terminal/cell_writer.h"
#include <cstring>
#include "platform/host/terminal/cell_look.h"
#include "platform/host/terminal/terminal_setup.h"
#include <curses.h>
#include <term.h>  // last: its capability macros have plain lower-case names

namespace {

bool SameRendition(const DrawnCell& a, const DrawnCell& b)
{
    return a.Fg == b.Fg && a.Bg == b.Bg && a.Bold == b.Bold && a.Underline == b.Underline && a.Blink == b.Blink &&
           a.Reverse == b.Reverse;
}

// A blank that shows its background and nothing else.
bool PlainBlank(const DrawnCell& cell)
{
    return cell.CodePoint == U' ' && !cell.Underline && !cell.Reverse;
}

size_t Utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

std::string WithParameters(const std::string& format, int first, int second = 0)
{
    return format.empty() ? "" : WithoutPadding(tiparm(format.c_str(), first, second));
}

// The parameters of a select-graphic-rendition sequence "ESC [ ... m", or
// false when `sgr` is another sequence.
bool SgrParameters(std::string_view sgr, std::string_view& parameters)
{
    if (sgr.size() < 3 || sgr.substr(0, 2) != "\x1B[" || sgr.back() != 'm')
        return false;
    parameters = sgr.substr(2, sgr.size() - 3);
    return parameters.find_first_not_of("0123456789;") == std::string_view::npos;
}

// Sgr0 as the parameter of one SGR, where it is "ESC [ m" or "ESC [ 0 m"
// with nothing around it but character set selections (ESC ( B, SI), which
// the writer never changes: empty otherwise.
std::string Sgr0Parameter(const std::string& sgr0)
{
    for (const char* sgr : {"\x1B[0m", "\x1B[m"}) {
        size_t at = sgr0.find(sgr);
        if (at == std::string::npos)
            continue;
        std::string rest = sgr0.substr(0, at) + sgr0.substr(at + std::strlen(sgr));
        if (rest.empty() || rest == "\x1B(B" || rest == "\x0F")
            return "0";
    }
    return "";
}

// Sequences in one where they are ECMA-48's SGR: "ESC [ 1 m" and "ESC [ 3 3
// ; 4 4 m" as "ESC [ 1 ; 3 3 ; 4 4 m"; others as they are.
struct SgrMerger {
    std::string Out, Group;  // Group: the parameters of SGRs not yet written

    void Add(std::string_view sequence, std::string_view asParameter = {})
    {
        std::string_view parameters = asParameter;
        if (!parameters.empty() || (SgrParameters(sequence, parameters) && !parameters.empty())) {
            if (!Group.empty())
                Group += ';';
            Group += parameters;
            return;
        }
        Flush();
        Out += sequence;
    }
    void Flush()
    {
        if (Group.empty())
            return;
        Out += "\x1B[";
        Out += Group;
        Out += 'm';
        Group.clear();
    }
};

// What repeats the glyph just written `count` more times, from the
// terminal's rep (which writes the glyph itself first): empty where it has
// none or it is not of that form.
std::string RepeatTail(const std::string& rep, int count)
{
    if (rep.empty())
        return "";
    std::string bytes = WithParameters(rep, 'x', count + 1);
    return bytes.size() > 1 && bytes[0] == 'x' ? bytes.substr(1) : "";
}

}  // namespace

uint32_t RgbOfColour(uint8_t colour)
{
    static const uint32_t Palette[16] = {
        0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
        0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
    };
    return Palette[colour & 15];
}

CellWriter::CellWriter(TerminalSequences sequences)
    : Seq(std::move(sequences)), Sgr0AsParameter(Sgr0Parameter(Seq.Sgr0))
{
}

bool LookAlike(const DrawnCell& a, const DrawnCell& b)
{
    if (PlainBlank(a) && PlainBlank(b))
        return a.Bg == b.Bg;
    return a == b;
}

TerminalSequences ReadTerminalSequences()
{
    TerminalSequences seq;
    seq.Cup = CapabilityBytes("cup");
    seq.Cuf = CapabilityBytes("cuf");
    seq.Cr = CapabilityBytes("cr");
    seq.Sgr0 = CapabilityBytes("sgr0");
    seq.Bold = CapabilityBytes("bold");
    seq.Underline = CapabilityBytes("smul");
    seq.Blink = CapabilityBytes("blink");
    seq.Reverse = CapabilityBytes("rev");
    seq.Setaf = CapabilityBytes("setaf");
    seq.Setab = CapabilityBytes("setab");
    seq.Clear = CapabilityBytes("clear");
    seq.Cud1 = CapabilityBytes("cud1");
    seq.Rep = CapabilityBytes("rep");
    seq.Ech = CapabilityBytes("ech");
    seq.BackColourErase = tigetflag("bce") > 0;
    seq.BottomRightScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    seq.DirectColour = tigetflag("RGB") > 0 || tigetnum("colors") >= (1 << 24);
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
    Sgr0Written = false;
}

// A sequence with one parameter, made once: making it anew (tiparm) is most
// of what the first frame costs.
// `index` names the parameter among those made (a colour's number, where the
// parameter may be its RGB value).
template <size_t N>
const std::string& CellWriter::Made(std::string (&made)[N], const std::string& format, int index, int parameter) const
{
    static const std::string none;
    if (index < 0 || static_cast<size_t>(index) >= N) {
        Scratch = WithParameters(format, parameter);
        return Scratch;
    }
    std::string& slot = made[index];
    if (slot.empty() && !format.empty())
        slot = WithParameters(format, parameter);
    return format.empty() ? none : slot;
}

// The cheapest way there: the cursor address, or along the row from the
// cursor or from the row's start.
std::string CellWriter::MoveBytes(int row, int column) const
{
    std::string best = MoveBytesFrom(Row == row ? Column : -1, row, column);
    // Or down a few rows by line feeds (cud1), keeping the column, and along.
    if (!Seq.Cud1.empty() && Row >= 0 && Column >= 0 && row > Row && row - Row <= 3) {
        std::string down;
        for (int k = Row; k < row; ++k)
            down += Seq.Cud1;
        down += MoveBytesFrom(Column, row, column);
        if (down.size() < best.size())
            best = down;
    }
    return best;
}

std::string CellWriter::MoveBytesFrom(int fromColumn, int row, int column) const
{
    std::string best = WithParameters(Seq.Cup, row, column);
    if (fromColumn >= 0 && fromColumn == column)
        return "";
    if (fromColumn >= 0) {
        std::string along = column > fromColumn ? Made(CufMade, Seq.Cuf, column - fromColumn, column - fromColumn) : "";
        if (!along.empty() && along.size() < best.size())
            best = along;
        std::string fromStart = Seq.Cr + (column == 0 ? "" : Made(CufMade, Seq.Cuf, column, column));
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

// The bytes that set the rendition and colours of `cell` from those in
// effect; `resets`: they begin with sgr0.
std::string CellWriter::RenditionBytes(const DrawnCell& cell, bool& resets) const
{
    resets = false;
    if (RenditionKnown && SameRendition(cell, Rendition))
        return "";
    DrawnCell now = RenditionKnown ? Rendition : DrawnCell{};
    // Renditions are turned off all at once, and the colours with them.
    bool off = !RenditionKnown || (now.Bold && !cell.Bold) || (now.Underline && !cell.Underline) ||
               (now.Blink && !cell.Blink) || (now.Reverse && !cell.Reverse) ||
               (now.Fg != DrawnCell::NoColour && cell.Fg == DrawnCell::NoColour) ||
               (now.Bg != DrawnCell::NoColour && cell.Bg == DrawnCell::NoColour);
    SgrMerger merged;
    if (off) {
        // The first sgr0 after the terminal was unknown is written in full:
        // it also puts back the normal character set.
        merged.Add(Seq.Sgr0, Sgr0Written ? Sgr0AsParameter : std::string_view{});
        now = DrawnCell{};
    }
    if (cell.Bold && !now.Bold)
        merged.Add(Seq.Bold);
    if (cell.Underline && !now.Underline)
        merged.Add(Seq.Underline);
    if (cell.Blink && !now.Blink)
        merged.Add(Seq.Blink);
    if (cell.Reverse && !now.Reverse)
        merged.Add(Seq.Reverse);
    auto colour = [this](uint8_t number) {
        return Seq.DirectColour ? static_cast<int>(RgbOfColour(number)) : number;
    };
    if (cell.Fg != now.Fg)
        merged.Add(Made(SetafMade, Seq.Setaf, cell.Fg, colour(cell.Fg)));
    if (cell.Bg != now.Bg)
        merged.Add(Made(SetabMade, Seq.Setab, cell.Bg, colour(cell.Bg)));
    merged.Flush();
    resets = off;
    return merged.Out;
}

void CellWriter::SetRendition(const DrawnCell& cell, std::string& out)
{
    bool resets = false;
    out += RenditionBytes(cell, resets);
    Sgr0Written = Sgr0Written || resets;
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

// The screen cleared in `background` (a plain blank, or DrawnCell{} for the
// terminal's own background).
void CellWriter::Clear(const DrawnCell& background, std::string& out)
{
    SetRendition(background, out);
    out += Seq.Clear;
    Shown.assign(static_cast<size_t>(Rows * Columns), background);
    Row = Column = 0;
}

// A screen whose contents are unknown: cleared in the background that leaves
// the fewest bytes to write, the default one or, where the terminal erases
// in the current background, that of the most or the second most of its
// plain blanks.
void CellWriter::ClearAndWrite(const std::vector<DrawnCell>& cells, std::string& out)
{
    int count[256] = {};
    const DrawnCell* first[256] = {};
    for (const DrawnCell& cell : cells) {
        if (PlainBlank(cell) && cell.Bg != DrawnCell::NoColour && count[cell.Bg]++ == 0)
            first[cell.Bg] = &cell;
    }
    std::vector<DrawnCell> backgrounds{DrawnCell{}};
    for (int pick = 0; pick < 2 && Seq.BackColourErase; ++pick) {
        int most = -1;
        for (int bg = 0; bg < 256; ++bg) {
            bool taken = backgrounds.size() > 1 && backgrounds[1].Bg == bg;
            if (count[bg] > 0 && !taken && (most < 0 || count[bg] > count[most]))
                most = bg;
        }
        if (most >= 0)
            backgrounds.push_back(*first[most]);
    }
    CellWriter best = *this;
    std::string bestBytes;
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        CellWriter trial = *this;
        std::string bytes;
        trial.Clear(backgrounds[i], bytes);
        trial.Write(cells, bytes);
        if (i == 0 || bytes.size() < bestBytes.size()) {
            best = std::move(trial);
            bestBytes = std::move(bytes);
        }
    }
    *this = std::move(best);
    out += bestBytes;
}

// The column of the next cell on the row from `column` on that does not
// look as it should, or Columns.
int CellWriter::NextChange(const std::vector<DrawnCell>& cells, int row, int column) const
{
    for (; column < Columns; ++column) {
        size_t at = static_cast<size_t>(row * Columns + column);
        bool corner = Seq.BottomRightScrolls && row == Rows - 1 && column == Columns - 1;
        if (!corner && !LookAlike(cells[at], Shown[at]))
            return column;
    }
    return Columns;
}

// `count` changed cells from `column` on that look alike, the cursor there:
// each written, or the first and then repeated, or all erased, whichever is
// shortest (an erase leaves the cursor where it was, so the move to the
// next change on the row counts). Blanks are written in the rendition in
// effect when it shows their background.
void CellWriter::WriteRun(const std::vector<DrawnCell>& cells, int row, int column, int count, std::string& out)
{
    DrawnCell cell = cells[static_cast<size_t>(row * Columns + column)];
    if (PlainBlank(cell) && RenditionKnown && !Rendition.Underline && !Rendition.Reverse && Rendition.Bg == cell.Bg) {
        cell = Rendition;
        cell.CodePoint = U' ';
    }
    bool resets = false;
    std::string sgr = RenditionBytes(cell, resets);
    size_t glyph = Utf8Length(cell.CodePoint);
    size_t writeCost = sgr.size() + glyph * static_cast<size_t>(count);
    // Terminfo's rep takes the glyph as one byte: a character of ASCII.
    std::string repeat = count > 1 && cell.CodePoint < 0x80 ? RepeatTail(Seq.Rep, count - 1) : "";
    size_t repeatCost = repeat.empty() ? std::string::npos : sgr.size() + glyph + repeat.size();
    std::string erase = PlainBlank(cell) && (Seq.BackColourErase || cell.Bg == DrawnCell::NoColour)
                            ? Made(EchMade, Seq.Ech, count, count)
                            : "";
    size_t eraseCost = std::string::npos;
    if (!erase.empty()) {
        int next = NextChange(cells, row, column + count);
        eraseCost = sgr.size() + erase.size();
        if (next < Columns)
            eraseCost += MoveBytesFrom(column, row, next).size() - MoveBytesFrom(column + count, row, next).size();
    }
    if (eraseCost < writeCost && eraseCost <= repeatCost) {
        SetRendition(cell, out);
        out += erase;
        for (int k = 0; k < count; ++k)
            Shown[static_cast<size_t>(row * Columns + column + k)] = cell;
        return;
    }
    Put(cell, row, column, out);
    if (repeatCost < writeCost) {
        out += repeat;
        for (int k = 1; k < count; ++k)
            Shown[static_cast<size_t>(row * Columns + column + k)] = cell;
        Column = column + count < Columns ? column + count : -1;
        Row = Column < 0 ? -1 : row;
        return;
    }
    for (int k = 1; k < count; ++k)
        Put(cell, row, column + k, out);
}

void CellWriter::Write(const std::vector<DrawnCell>& cells, std::string& out)
{
    bool all = Shown.size() != cells.size();
    if (all && !Seq.Clear.empty()) {
        ClearAndWrite(cells, out);
        return;
    }
    if (all)
        Shown.assign(cells.size(), DrawnCell{});
    for (int row = 0; row < Rows; ++row) {
        int column = all ? 0 : NextChange(cells, row, 0);
        while (column < Columns) {
            if (Seq.BottomRightScrolls && row == Rows - 1 && column == Columns - 1)
                break;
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
            // The run of changed cells that look like this one.
            const DrawnCell& first = cells[static_cast<size_t>(row * Columns + column)];
            int count = 1;
            while (column + count < Columns) {
                size_t at = static_cast<size_t>(row * Columns + column + count);
                bool corner = Seq.BottomRightScrolls && row == Rows - 1 && column + count == Columns - 1;
                if (corner || !LookAlike(cells[at], first) || cells[at].CodePoint != first.CodePoint ||
                    (!all && LookAlike(cells[at], Shown[at])))
                    break;
                ++count;
            }
            WriteRun(cells, row, column, count, out);
            column = all ? column + count : NextChange(cells, row, column + count);
        }
    }
}
