#include "platform/host/terminal/terminal.h"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include "platform/host/terminal/cell_look.h"
#include "platform/host/terminal/signals.h"
#include "platform/host/terminal/terminal_setup.h"
#include "system/mik.h"

void EndAsOnHangUp()
{
    EndBySignal(SIGHUP);
}

// What empties the screen: clear, else the cursor home and ed, else the
// screen scrolled away from its last row (every terminal has a line feed),
// so that where there is no alternate screen to leave the launcher's frames
// are not left behind.
static std::string ScreenClearBytes(int rows)
{
    std::string clear = CapabilityBytes("clear");
    if (!clear.empty())
        return clear;
    std::string home = CapabilityBytes("home");
    if (home.empty())
        home = CapabilityBytes("cup", 0, 0);
    std::string ed = CapabilityBytes("ed");
    if (!home.empty() && !ed.empty())
        return home + ed;
    return CapabilityBytes("cup", rows - 1, 0) + std::string(static_cast<size_t>(rows), '\n');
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

    InstallSignalHandlers();
    EscDelayMs = EscDelayMsOf(std::getenv("ESCDELAY"));
    ReadSize();
    EraseBytes = ScreenClearBytes(std::max(ScreenRows, CellWriter::Rows));
    ClearBytes = env.AlternateScreen ? "" : EraseBytes;
    LeaveBytes = CapabilityBytes("sgr0") + CapabilityBytes("cnorm") + CapabilityBytes("rmkx") +
                 (env.AlternateScreen ? CapabilityBytes("rmcup") : ClearBytes);
    EnterBytes = env.AlternateScreen ? CapabilityBytes("smcup") : "";
    ResetBytes = (env.AlternateScreen ? EnterBytes + CapabilityBytes("rmcup") : "") + CapabilityBytes("sgr0") +
                 CapabilityBytes("op") + CapabilityBytes("cnorm") + CapabilityBytes("rmkx");
    ModesBytes = EnterBytes + CapabilityBytes("smkx");
    LeaveModesBytes = CapabilityBytes("sgr0") + CapabilityBytes("cnorm") + CapabilityBytes("rmkx") +
                      (env.AlternateScreen ? CapabilityBytes("rmcup") : "");
    const char* visibility[] = {"civis", "cnorm", "cvvis"};
    for (int i = 0; i < 3; ++i)
        VisibilityBytes[i] = CapabilityBytes(visibility[i]);
    if (VisibilityBytes[2].empty())
        VisibilityBytes[2] = VisibilityBytes[1];
    TerminalSequences sequences = ReadTerminalSequences();
    if (!HaveSavedTermios)
        sequences.Cud1.clear();  // the tty's line-end translation cannot be turned off
    Writer.emplace(sequences);
    StartWakeUps();
    ScreenOwner = LauncherOwner;
    Active = true;
    ForceDraw = true;
    return true;
}

// The window's size from the tty; where it cannot say, LINES and COLUMNS,
// then the terminal description's.
void Terminal::ReadSize()
{
    winsize size{};
    if (ioctl(TtyFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        ScreenRows = size.ws_row;
        ScreenColumns = size.ws_col;
        return;
    }
    const char* rows = std::getenv("LINES");
    const char* columns = std::getenv("COLUMNS");
    ScreenRows = rows && std::atoi(rows) > 0 ? std::atoi(rows) : CapabilityNumber("lines");
    ScreenColumns = columns && std::atoi(columns) > 0 ? std::atoi(columns) : CapabilityNumber("cols");
}

// The launcher's modes: the tty reads every byte as it comes, without echo,
// signals from keys (Ctrl-C and Ctrl-Z are keys of the PC), flow control or
// line-end translation; the alternate screen and the keypad's own codes.
void Terminal::EnterModes()
{
    if (HaveSavedTermios) {
        termios raw = SavedTermios;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
        raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);  // a line feed moves down only (the writer's cud1)
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(TtyFd, TCSADRAIN, &raw);
    }
    WriteAll(TtyFd, ModesBytes.data(), ModesBytes.size());
    ModesEntered = true;
    ShownVisibility = -1;
    Writer->Forget();
}

// Back to the terminal's normal modes, renditions and tty settings; the
// screen as it is.
void Terminal::LeaveModes()
{
    if (ModesEntered)
        WriteAll(TtyFd, LeaveModesBytes.data(), LeaveModesBytes.size());
    ModesEntered = false;
    if (HaveSavedTermios)
        tcsetattr(TtyFd, TCSADRAIN, &SavedTermios);
}

void Terminal::ShowSizeNotice(int rows, int columns)
{
    if (NoticeRows == rows && NoticeColumns == columns)
        return;
    // The notice's lines from the top left, each broken at the window's
    // width, on a cleared screen with the cursor hidden.
    Bytes.clear();
    Writer->Reset(Bytes);
    Bytes += EraseBytes + VisibilityBytes[0];
    int row = 0, column = 0;
    for (char c : TooSmallNotice(rows, columns)) {
        if (c == '\n' || column == columns) {
            if (++row == rows)
                break;
            column = 0;
            Bytes += CapabilityBytes("cup", row, 0);
            if (c == '\n')
                continue;
        }
        Bytes += c;
        ++column;
    }
    WriteAll(TtyFd, Bytes.data(), Bytes.size());
    Writer->Forget();
    ShownVisibility = 0;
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
    state.insert(state.end(), {pc.Memory[CursorPos], pc.Memory[CursorPos + 1], pc.CursorStart(), pc.CursorEnd(),
                               static_cast<uint8_t>(pc.RomFontActive()), static_cast<uint8_t>(pc.Blinking),
                               pc.Mode()});
}

void Terminal::DrawScreen(const EmulatedPc& pc)
{
    if (!Active)
        return;
    StopWhileInBackground();
    if (Continued && !Suspended) {
        // Continued after a stop: the tty may be in any mode and the screen
        // hold anything; the launcher leaves and enters its modes again,
        // repainting. Where the stop left the alternate screen already, it is
        // entered first, so that leaving it keeps the cursor below what the
        // shell wrote meanwhile (leaving puts back the cursor saved on
        // entering).
        Continued = 0;
        if (ScreenOwner == LauncherGivenBack)
            WriteAll(TtyFd, EnterBytes.data(), EnterBytes.size());
        ModesEntered = true;
        LeaveModes();
        Suspended = true;
    }
    if (Suspended)
        Resume();
    if (!ModesEntered)
        EnterModes();
    if (TerminalTooSmall(ScreenRows, ScreenColumns)) {
        ShowSizeNotice(ScreenRows, ScreenColumns);
        return;
    }
    NoticeRows = NoticeColumns = 0;
    ReadDrawnState(pc, State);
    if (!ForceDraw && State == LastDrawn)
        return;
    if (ForceDraw)
        Writer->Forget();  // the writer clears the screen and draws it all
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
    if (visibility != ShownVisibility) {
        Bytes += VisibilityBytes[visibility];
        ShownVisibility = visibility;
    }
    WriteAll(TtyFd, Bytes.data(), Bytes.size());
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
    LeaveModes();
    WriteAll(TtyFd, ClearBytes.data(), ClearBytes.size());
    ScreenOwner = ChildOwner;
    Suspended = true;
}

void Terminal::Resume()
{
    // The drawing that follows enters the launcher's modes again; the child
    // may have drawn anything, so all of it is repainted, and keys typed for
    // the child are not the launcher's. The modes a child may have left
    // are undone first, so the launcher starts from the terminal's normal
    // state. After a stop and a continue, keys typed ahead are the launcher's.
    if (ScreenOwner == ChildOwner) {
        WriteAll(TtyFd, ResetBytes.data(), ResetBytes.size());
        tcflush(TtyFd, TCIFLUSH);
    }
    Suspended = false;
    ScreenOwner = LauncherOwner;
    ReadSize();
    ForceDraw = true;
}

void Terminal::End()
{
    if (!Active)
        return;
    if (!Suspended) {
        LeaveModes();
        WriteAll(TtyFd, ClearBytes.data(), ClearBytes.size());
    } else if (ScreenOwner == ChildOwner) {
        WriteAll(TtyFd, ResetBytes.data(), ResetBytes.size());  // what the last game left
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
