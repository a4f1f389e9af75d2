#include "platform/host/terminal/terminal_setup.h"
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <curses.h>
#include <term.h>  // last: it defines capability names such as `lines` as macros

static std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// tigetstr answers (char*)-1 for a name that is not a string capability.
static bool HasString(const char* capability)
{
    char* value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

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

std::string CapabilityBytes(const char* name)
{
    return HasString(name) ? WithoutPadding(tigetstr(name)) : "";
}

std::string CapabilityBytes(const char* name, int first, int second)
{
    return HasString(name) ? WithoutPadding(tiparm(tigetstr(name), first, second)) : "";
}

int CapabilityNumber(const char* name)
{
    return tigetnum(name);
}

static void UseUtf8Locale()
{
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

TerminalEnvironment ReadTerminalEnvironment(int ttyFd)
{
    UseUtf8Locale();
    TerminalEnvironment env;
    env.Term = EnvOrEmpty("TERM");
    env.TermSet = !env.Term.empty();
    env.NoColor = !EnvOrEmpty("NO_COLOR").empty();
    env.ColorTerm = EnvOrEmpty("COLORTERM");
    if (!env.TermSet)
        return env;
    // Read once: the description stays set up for the session, whose
    // sequences come from it. One read before is let go.
    if (cur_term != nullptr)
        del_curterm(cur_term);
    int status = 0;
    // A refusal with status 1 is an entry of a hardcopy terminal; 0 one
    // that is not there (or a generic one), -1 no database.
    if (setupterm(env.Term.c_str(), ttyFd, &status) != OK) {
        env.Hardcopy = status == 1;
        return env;
    }
    env.TerminfoFound = true;
    env.CanMoveCursor = HasString("cup");
    // An alternate screen that cannot be left is none.
    env.AlternateScreen = HasString("smcup") && HasString("rmcup");
    // Colours count only with the strings that set them.
    bool settable = HasString("setaf") && HasString("setab");
    int count = tigetnum("colors");
    env.Colours = settable && count > 0 ? count : 0;
    return env;
}

TerminalChoice ChooseTerminal(const TerminalEnvironment& env)
{
    TerminalChoice choice;
    if (!env.TermSet) {
        choice.Problem = "TERM is not set; start kaldro in a terminal, or set TERM to the terminal's type";
        return choice;
    }
    if (env.Hardcopy) {
        choice.Problem = "the terminal type \"" + env.Term + "\" (TERM) is a hardcopy terminal's, which cannot "
                         "show a screen; set TERM to the terminal's type";
        return choice;
    }
    if (!env.TerminfoFound) {
        choice.Problem = "unknown terminal type \"" + env.Term + "\" (TERM); set TERM to the terminal's type";
        return choice;
    }
    if (!env.CanMoveCursor) {
        choice.Problem = "the terminal type \"" + env.Term + "\" (TERM) cannot move the cursor; a full-screen terminal is needed";
        return choice;
    }
    choice.Usable = true;
    if (env.NoColor || env.Colours < 8) {
        choice.TheAdapter = Adapter::Mda;
        choice.DrawColours = 0;
        return choice;
    }
    choice.DrawColours = env.Colours >= 16 ? 16 : 8;
    bool directColour = env.ColorTerm == "truecolor" || env.ColorTerm == "24bit";
    choice.TheAdapter = env.Colours >= 16 || directColour ? Adapter::Vga : Adapter::Cga;
    return choice;
}
