#include "platform/host/terminal/terminal.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include "platform/host/terminal/cell_look.h"
#include "platform/host/terminal/signals.h"
#include "platform/host/terminal/terminal_setup.h"
#include "system/mik.h"
#include <curses.h>  // last: it defines macros such as `clear` and `timeout`

void EndAsOnHangUp()
{
    EndBySignal(SIGHUP);
}

// A terminfo string without its padding ("$<5>"): the delays it asks for are
// for terminals that the bytes written at once need not wait on. Empty when
// the terminal lacks the capability.
static std::string CapabilityBytes(const char* capability)
{
    const char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1))
        return "";
    std::string bytes;
    for (const char* at = value; *at; ++at) {
        if (at[0] == '$' && at[1] == '<' && std::strchr(at, '>')) {
            at = std::strchr(at, '>');
            continue;
        }
        bytes += *at;
    }
    return bytes;
}

static void AppendString(char (&bytes)[256], size_t& length, const char* capability)
{
    for (char b : CapabilityBytes(capability))
        if (length < sizeof bytes)
            bytes[length++] = b;
}

// --- the session ----------------------------------------------------------

bool Terminal::Start(std::string& problem, std::optional<Adapter> adapter)
{
    TtyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (TtyFd < 0) {
        problem = std::string("no terminal to run in: /dev/tty: ") + std::strerror(errno);
        return false;
    }
    InputFd = TtyFd;
    HaveSavedTermios = tcgetattr(TtyFd, &SavedTermios) == 0;
    TerminalEnvironment env = ReadTerminalEnvironment(TtyFd);
    TerminalChoice choice = ChooseTerminal(env);
    if (!choice.Usable) {
        problem = choice.Problem;
        return false;
    }
    ChosenAdapter = adapter.value_or(choice.TheAdapter);
    DrawColours = choice.DrawColours;

    // Before curses starts, so that it leaves these signals to us.
    InstallSignalHandlers();
    // curses' own stream on the terminal, close-on-exec like TtyFd: a game
    // gets the terminal as its standard three and no other way to it.
    FILE* tty = fdopen(fcntl(TtyFd, F_DUPFD_CLOEXEC, 0), "r+");
    const char* term = std::getenv("TERM");
    use_tioctl(TRUE);  // the window's real size wins over LINES and COLUMNS
    SCREEN* screen = tty ? newterm(term, tty, tty) : nullptr;
    if (screen == nullptr) {
        problem = std::string("cannot start the terminal \"") + term + "\"";
        return false;
    }
    set_term(screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    EscDelayMs = EscDelayMsOf(std::getenv("ESCDELAY"));  // the key decoder's, as curses reads none
    if (DrawColours > 0)
        start_color();
    for (const char* capability : {"sgr0", "cnorm", "rmkx", env.AlternateScreen ? "rmcup" : "clear"})
        AppendString(LeaveBytes, LeaveLength, capability);
    for (const char* capability : {"smcup", "rmcup", "sgr0", "op", "cnorm", "rmkx"})
        AppendString(ResetBytes, ResetLength, capability);
    EnterBytes = CapabilityBytes("smcup");
    leaveok(stdscr, TRUE);  // the cell writer moves the cursor, curses need not
    Writer.emplace(ReadTerminalSequences());
    ClearBytes = env.AlternateScreen ? "" : CapabilityBytes("clear");
    StartWakeUps();
    ScreenOwner = CursesOwner;
    Active = true;
    ForceDraw = true;
    return true;
}

void Terminal::ResetRendition()
{
    if (!Writer)
        return;
    Bytes.clear();
    Writer->Reset(Bytes);
    WriteAll(TtyFd, Bytes.data(), Bytes.size());
}

void Terminal::ShowSizeNotice(int rows, int columns)
{
    if (NoticeRows == rows && NoticeColumns == columns)
        return;
    ResetRendition();
    werase(stdscr);
    mvwaddstr(stdscr, 0, 0, TooSmallNotice(rows, columns).c_str());
    curs_set(0);
    ShownVisibility = 0;
    wnoutrefresh(stdscr);
    doupdate();
    NoticeRows = rows;
    NoticeColumns = columns;
    ForceDraw = true;
}

// The state a drawing depends on: the 4000 displayed bytes, then the cursor,
// the font, the blink mode and the mode.
static void ReadDrawnState(const EmulatedPc& pc, std::vector<uint8_t>& state)
{
    const uint8_t* screen = pc.Memory.data() + pc.TextBase();
    state.assign(screen, screen + 4000);
    state.insert(state.end(), {pc.Memory[0x450], pc.Memory[0x451], pc.CursorStart(), pc.CursorEnd(),
                               static_cast<uint8_t>(pc.RomFontActive()), static_cast<uint8_t>(pc.Blinking),
                               pc.Mode()});
}

void Terminal::DrawScreen(const EmulatedPc& pc)
{
    if (!Active)
        return;
    if (Continued && !Suspended) {
        // Continued after a stop: the tty may be in any mode and the screen
        // hold anything; curses leaves and enters its modes again, repainting.
        // Where the stop left the alternate screen already, it is entered
        // first, so that leaving it keeps the cursor below what the shell
        // wrote meanwhile (leaving puts back the cursor saved on entering).
        Continued = 0;
        if (ScreenOwner == CursesGivenBack)
            WriteAll(TtyFd, EnterBytes.data(), EnterBytes.size());
        endwin();
        Suspended = true;
    }
    if (Suspended)
        Resume();
    int rows, columns;
    getmaxyx(stdscr, rows, columns);
    if (TerminalTooSmall(rows, columns)) {
        ShowSizeNotice(rows, columns);
        return;
    }
    if (NoticeRows != 0) {
        werase(stdscr);
        NoticeRows = NoticeColumns = 0;
    }
    ReadDrawnState(pc, State);
    if (!ForceDraw && State == LastDrawn)
        return;
    if (ForceDraw) {
        // curses first brings the terminal into its modes and its own
        // picture of it up to date (cleared after a resize or a game); then
        // every cell is written.
        ResetRendition();
        wnoutrefresh(stdscr);
        doupdate();
        Writer->Forget();
    }
    Adapter monitor = MonitorOf(pc);
    bool mikGlyphs = GlyphsAreMik(pc);
    Cells.resize(CellWriter::Rows * CellWriter::Columns);
    for (size_t at = 0; at < Cells.size(); ++at)
        Cells[at] = DrawnCellOf(LookOfCell(State[at * 2], State[at * 2 + 1], mikGlyphs, pc.Blinking, monitor),
                                DrawColours);
    int visibility = pc.CursorColumn() > 80 || pc.CursorRow() > 25
                         ? 0
                         : CursorVisibilityOf(pc.CursorHidden(), pc.CursorStart(), monitor == Adapter::Mda);
    Bytes.clear();
    Writer->Write(Cells, Bytes);
    // A hidden cursor stays where the drawing ended: moving it would cost
    // bytes on every update for nothing to see.
    if (visibility != 0)
        Writer->MoveTo(pc.CursorRow() - 1, pc.CursorColumn() - 1, Bytes);
    WriteAll(TtyFd, Bytes.data(), Bytes.size());
    if (visibility != ShownVisibility) {
        curs_set(visibility);
        ShownVisibility = visibility;
    }
    LastDrawn.swap(State);
    ForceDraw = false;
}

void Terminal::Pause(const EmulatedPc& pc, uint32_t microseconds)
{
    DrawScreen(pc);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void Terminal::Suspend()
{
    if (!Active || Suspended)
        return;
    ResetRendition();
    endwin();
    WriteAll(TtyFd, ClearBytes.data(), ClearBytes.size());
    if (HaveSavedTermios)
        tcsetattr(TtyFd, TCSADRAIN, &SavedTermios);
    ScreenOwner = ChildOwner;
    Suspended = true;
}

void Terminal::Resume()
{
    // The next doupdate puts the terminal back into curses' modes; the child
    // may have drawn anything, so all of it is repainted, and keys typed for
    // the child are not the launcher's. The modes a child may have left
    // are undone first, so curses starts from the terminal's normal state.
    // After a stop and a continue, keys typed ahead are the launcher's.
    if (ScreenOwner == ChildOwner) {
        WriteAll(TtyFd, ResetBytes, ResetLength);
        flushinp();
    }
    Suspended = false;
    ScreenOwner = CursesOwner;
    clearok(curscr, TRUE);
    ForceDraw = true;
    ShownVisibility = -1;
}

void Terminal::End()
{
    if (!Active)
        return;
    if (!Suspended) {
        ResetRendition();
        endwin();
        WriteAll(TtyFd, ClearBytes.data(), ClearBytes.size());
    } else if (ScreenOwner == ChildOwner) {
        WriteAll(TtyFd, ResetBytes, ResetLength);  // what the last game left
    }
    ScreenOwner = NoOwner;
    Active = false;
    Suspended = false;
    if (HaveSavedTermios)
        tcsetattr(TtyFd, TCSADRAIN, &SavedTermios);
}

void Terminal::PrintEndRows(const EmulatedPc& pc)
{
    if (TtyFd < 0)
        return;
    bool mikGlyphs = GlyphsAreMik(pc);
    std::string rows = EndRowsText(pc.ScreenCells(), pc.CursorRow(), mikGlyphs, pc.Blinking, MonitorOf(pc), DrawColours);
    WriteAll(TtyFd, rows.data(), rows.size());
    // DOS standard output shows at the cursor: control codes act, other bytes
    // are glyphs of the font; the tty's own line ends stand for CR LF.
    std::string output;
    for (unsigned char b : pc.Stdout) {
        if (b == '\r')
            continue;
        if (b < 0x20)
            output += static_cast<char>(b);
        else
            AppendUtf8(output, mikGlyphs ? MikCodePoints[b] : Cp437CodePoints[b]);
    }
    if (!output.empty())
        fwrite(output.data(), 1, output.size(), stdout);
}
