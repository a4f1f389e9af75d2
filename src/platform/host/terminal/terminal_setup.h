// Terminal set-up: what the environment says of the terminal (TERM, NO_COLOR,
// COLORTERM, the locale and the terminfo entry), and the decision made from
// those plain values: whether the terminal can be used, which display adapter
// the emulated PC has and how many colours the terminal is drawn with. (The
// session reads ESCDELAY itself, terminal.cpp; running games reads PATH, the
// XDG and display variables, games/.)
#pragma once
#include <string>
#include "platform/host/emulated/emulated_pc.h"

struct TerminalEnvironment {
    bool TermSet = false;        // TERM is present and not empty
    std::string Term;
    bool TerminfoFound = false;  // the terminfo database has an entry for Term
    bool Hardcopy = false;       // the entry it has is a hardcopy terminal's
    bool CanMoveCursor = false;  // the entry has cursor addressing (cup)
    bool AlternateScreen = false;  // the entry can switch to an alternate screen (smcup)
    int Colours = 0;             // colours the entry reports, 0 when it has none
    bool NoColor = false;        // NO_COLOR is present and not empty
    std::string ColorTerm;       // COLORTERM, empty when unset
};

struct TerminalChoice {
    bool Usable = false;
    std::string Problem;  // one line for the user when not usable
    Adapter TheAdapter = Adapter::Mda;
    int DrawColours = 0;  // 0, 8 or 16: how many of the PC's colours the terminal can show
};

// Sets the locale's character type from the environment (a UTF-8 one: the
// glyphs of the fonts are sent as UTF-8; nothing else of the locale is used)
// and reads the rest; ttyFd is the terminal that is used. Its terminal
// description stays set up for the capabilities below.
TerminalEnvironment ReadTerminalEnvironment(int ttyFd);

// A string of the terminal description read by ReadTerminalEnvironment,
// without its padding ("$<5>": the delays it asks for are for terminals that
// bytes written at once need not wait on), with parameters where given;
// empty where the terminal lacks it. A number of it, -1 where it lacks it.
std::string CapabilityBytes(const char* name);
std::string WithoutPadding(const char* bytes);
std::string CapabilityBytes(const char* name, int first, int second = 0);
int CapabilityNumber(const char* name);

// No colours, or NO_COLOR: a monochrome adapter. 16 colours or more, or 8 when
// COLORTERM says the terminal has direct colour (its terminfo entry then only
// understates it): a VGA. 8 colours: a CGA.
TerminalChoice ChooseTerminal(const TerminalEnvironment& env);
