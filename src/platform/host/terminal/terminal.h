// Terminal: the session on the user's terminal, which is the emulated PC's
// monitor and keyboard, driven with the terminal description's own sequences
// (no curses: its windows and second reading of the description would cost
// start-up time, memory and bytes the cell writer does not need). The tty, its saved settings and the bytes that
// give it back are give_back.h's; when signals do that is signals.h's, what a
// cell looks like is cell_look.h's, the bytes that show changed cells
// cell_writer.h's, what the environment says is terminal_setup.h's. There is
// one terminal.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>
#include "platform/host/terminal/cell_writer.h"
#include "platform/host/terminal/give_back.h"
#include "platform/host/emulated/emulated_pc.h"
#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/terminal_keys.h"

// The cursor's visibility for the BIOS cursor: 0 hidden (civis), 1 the
// normal cursor (cnorm) for an underline-like shape (start line in the lower
// half of the cell), 2 the very visible one (cvvis) for a block. The BIOS
// keeps the shape in lines of an 8-line cell in the colour modes and of the
// 14-line cell in mode 7.
int CursorVisibilityOf(bool hidden, uint8_t startLine, bool monochrome);

bool TerminalTooSmall(int rows, int columns);
std::string TooSmallNotice(int rows, int columns);

// Thrown from a wait for keys when the user leaves at the size notice.
struct TerminalLeave {
    int ExitCode;
};

// The keys that leave the program at the size notice: Esc, q and Ctrl-C.
bool LeavesAtNotice(const KeyAction& action);

// The host's key queue: keys read from the terminal wait in `pending` and go
// into the emulated keyboard only while the BIOS type-ahead buffer (15 keys)
// has room, so a paste or a key held down loses nothing and keeps its order.
void FeedKeys(std::deque<KeyAction>& pending, EmulatedPc& pc);

// Ends the program as a hang-up signal does, giving the terminal back as far
// as it still can be: for a terminal that has gone away.
[[noreturn]] void EndAsOnHangUp();

// Wakes a wait for the terminal from a signal handler: the wait then looks
// at the terminal again (a resize comes as a key). Async-signal-safe.
void WakeTerminalWait();

class Terminal {
public:
    // Opens the controlling terminal and reads the environment; the first
    // drawing enters the alternate screen. False, with a one-line reason, when it cannot.
    // The emulated adapter is `adapter` when given, else the one the
    // terminal's colours suit; the colours drawn are the terminal's either way.
    bool Start(std::string& problem, std::optional<Adapter> adapter = std::nullopt);
    Adapter TheAdapter() const { return ChosenAdapter; }

    // Draws the emulated screen and its cursor when anything changed since the
    // last time; while the terminal is smaller than 80x25, a notice instead.
    void DrawScreen(const EmulatedPc& pc);
    // Draws, waits up to waitMs (-1: until something comes) for the
    // terminal, and types the keys that came and those still queued into
    // the emulated keyboard as far as it has room. True when any went in.
    // At the size notice, Esc, q and Ctrl-C throw TerminalLeave{1}; a
    // terminal that has gone away (end of file, hang-up) ends the program.
    bool WaitForKeys(EmulatedPc& pc, int waitMs);
    // Draws, then sleeps: a timed wait of the system.
    void Pause(const EmulatedPc& pc, uint32_t microseconds);

    // Gives the terminal to a child process in its normal state; the next
    // drawing takes it back and repaints it.
    void Suspend();
    // Gives the terminal back for good: the normal screen and the settings it
    // had before Start, with the modes the last game left undone.
    void End();
    // After End: the rows the system wrote above its cursor, into the normal
    // screen, in their colours; then what it wrote to the DOS standard output.
    void PrintEndRows(const EmulatedPc& pc);

private:
    void StartWakeUps();
    void ReadTerminal(EmulatedPc& pc, int waitMs);
    void TakeNewSize(EmulatedPc& pc);
    void Resume();
    void ShowSizeNotice(int rows, int columns);
    void ReadSize();
    void EnterModes();
    void LeaveModes();

    int InputFd = -1;  // the terminal keys are read from
    // Without an alternate screen the launcher's screen would stay under
    // what follows it: the screen is cleared with these bytes when the
    // terminal is given away.
    std::string ClearBytes;
    std::string EraseBytes;  // what empties the screen, whatever the terminal has for it
    Adapter ChosenAdapter = Adapter::Mda;
    int DrawColours = 0;
    bool Active = false;     // started and not ended
    // The launcher's modes are in effect: the tty's settings, the alternate
    // screen and the keypad's codes.
    bool ModesEntered = false;
    std::string ModesBytes;       // the alternate screen and the keypad's codes
    std::string LeaveModesBytes;  // renditions off, cursor on, keypad and screen normal
    std::string VisibilityBytes[3];  // the cursor hidden, normal, very visible
    int ScreenRows = 0, ScreenColumns = 0;  // the window's size
    bool Suspended = false;  // a child process has the terminal
    bool ForceDraw = true;   // the terminal's contents are unknown: draw everything
    std::vector<uint8_t> LastDrawn;  // the screen and cursor state last drawn
    std::vector<uint8_t> State;      // the state now, kept to spare an allocation each poll
    int ShownVisibility = -1;        // the cursor's visibility shown, -1 when unknown
    int NoticeRows = 0, NoticeColumns = 0;  // size the notice was shown for, 0 when none
    std::optional<CellWriter> Writer;  // the cells onto the terminal, once its description is read
    std::vector<DrawnCell> Cells;     // the cells to show, kept to spare an allocation
    std::string Bytes;                // what the drawing writes
    std::deque<KeyAction> Pending;   // keys read from the terminal, not yet typed
    KeyDecoder Decoder;              // the terminal's bytes into keys
    std::vector<KeyAction> Decoded;  // the keys of one read, kept to spare an allocation each poll
    int EscDelayMs = 0;              // how long the bytes of one key may lie apart (ESCDELAY)
    int64_t LastByteMs = 0;          // when the last byte came, on the steady clock
};
