// Which terminals can be used, and which adapter and colours each one gets.
#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <string>
#include "platform/host/terminal/terminal_setup.h"
#include "test_env.h"

// These tests check how a terminal's description becomes a choice of adapter and colours, and how
// that description is read from the environment. The first two build TerminalEnvironment values by
// hand and pass them to ChooseTerminal, so the host's own terminal plays no part. EnvOf gives a
// description that is usable as it stands; a test then clears single fields to get an unusable
// one. The last two set variables through ScopedEnv and inspect what ReadTerminalEnvironment
// returns.
static TerminalEnvironment EnvOf(const char* term, int colours, bool noColor = false, const char* colorTerm = "")
{
    TerminalEnvironment env;
    env.TermSet = true;
    env.Term = term;
    env.TerminfoFound = true;
    env.CanMoveCursor = true;
    env.Colours = colours;
    env.NoColor = noColor;
    env.ColorTerm = colorTerm;
    return env;
}

TEST(TerminalSetup, AdapterAndColoursFollowTheTerminal)
{
    // Card and DrawColours are separate results: "xterm" with 8 colours and "truecolor" gets the
    // Vga adapter but still draws with 8. Only "truecolor" and "24bit" lift it in these rows;
    // "yes" leaves it at Cga. Two colours count as none, and NoColor gives Mda with 0 colours even
    // when COLORTERM promises more.
    struct Case {
        TerminalEnvironment Env;
        Adapter Card;
        int DrawColours;
    } cases[] = {
        {EnvOf("xterm-256color", 256), Adapter::Vga, 16},
        {EnvOf("tmux-256color", 256, false, "truecolor"), Adapter::Vga, 16},
        {EnvOf("xterm-direct", 0x1000000), Adapter::Vga, 16},
        {EnvOf("xterm-16color", 16), Adapter::Vga, 16},
        {EnvOf("xterm", 8), Adapter::Cga, 8},
        {EnvOf("linux", 8, false, "yes"), Adapter::Cga, 8},
        // A terminal with direct colour has the 16 colours its entry understates.
        {EnvOf("xterm", 8, false, "truecolor"), Adapter::Vga, 8},
        {EnvOf("xterm", 8, false, "24bit"), Adapter::Vga, 8},
        {EnvOf("vt100", 0), Adapter::Mda, 0},
        {EnvOf("vt100", 0, false, "truecolor"), Adapter::Mda, 0},
        {EnvOf("odd", 2), Adapter::Mda, 0},
        {EnvOf("xterm-256color", 256, true), Adapter::Mda, 0},
        {EnvOf("xterm", 8, true, "truecolor"), Adapter::Mda, 0},
    };
    for (const Case& c : cases) {
        TerminalChoice choice = ChooseTerminal(c.Env);
        EXPECT_TRUE(choice.Usable) << c.Env.Term;
        EXPECT_EQ(choice.TheAdapter, c.Card) << c.Env.Term << " " << c.Env.Colours << " " << c.Env.ColorTerm;
        EXPECT_EQ(choice.DrawColours, c.DrawColours) << c.Env.Term << " " << c.Env.Colours;
    }
}

TEST(TerminalSetup, UnusableTerminalsSayWhy)
{
    // Left as constructed, with no field assigned: the message expected for it is that TERM is not
    // set.
    TerminalEnvironment unset;
    TerminalEnvironment unknown = EnvOf("bogus", 0);
    unknown.TerminfoFound = false;
    TerminalEnvironment dumb = EnvOf("dumb", 0);
    dumb.CanMoveCursor = false;
    TerminalEnvironment paper = EnvOf("tty33", 0);
    // TerminfoFound is false here as it is for "bogus", so this row also fixes the precedence: the
    // hardcopy message must win over the unknown terminal one.
    paper.TerminfoFound = false;
    paper.Hardcopy = true;
    struct Case {
        TerminalEnvironment Env;
        const char* Says;
    } cases[] = {{unset, "TERM is not set"}, {unknown, "unknown terminal type \"bogus\""},
                 {dumb, "cannot move the cursor"}, {paper, "\"tty33\" (TERM) is a hardcopy terminal's"}};
    for (const Case& c : cases) {
        TerminalChoice choice = ChooseTerminal(c.Env);
        EXPECT_FALSE(choice.Usable) << c.Says;
        // Only a fragment has to match, so the wording around it may change, but the whole message
        // must stay on one line.
        EXPECT_NE(choice.Problem.find(c.Says), std::string::npos) << choice.Problem;
        EXPECT_EQ(choice.Problem.find('\n'), std::string::npos) << "one line: " << choice.Problem;
    }
}

TEST(TerminalSetup, ReadsTermTerminfoAndNoColor)
{
    struct Case {
        // No value unsets the variable, while "" sets it to an empty string. For TERM both must
        // give TermSet false; for NO_COLOR both must leave NoColor false.
        std::optional<std::string> Term, NoColor, ColorTerm;
        bool TermSet, Found, MovesCursor;
        int Colours;
        bool NoColorSet;
    } cases[] = {
        {"xterm-256color", std::nullopt, std::nullopt, true, true, true, 256, false},
        {"xterm", "1", "truecolor", true, true, true, 8, true},
        // NO_COLOR counts only with a value.
        {"xterm", "", std::nullopt, true, true, true, 8, false},
        {"vt100", std::nullopt, std::nullopt, true, true, true, 0, false},
        {"dumb", std::nullopt, std::nullopt, true, true, false, 0, false},
        {"bogus-terminal", std::nullopt, std::nullopt, true, false, false, 0, false},
        {"", std::nullopt, std::nullopt, false, false, false, 0, false},
        {std::nullopt, std::nullopt, std::nullopt, false, false, false, 0, false},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so the old values are back before the next row, and all three
        // variables are controlled while the environment is read.
        ScopedEnv term("TERM", c.Term), noColor("NO_COLOR", c.NoColor), colorTerm("COLORTERM", c.ColorTerm);
        TerminalEnvironment env = ReadTerminalEnvironment(-1);
        std::string name = c.Term.value_or("(unset)");
        EXPECT_EQ(env.TermSet, c.TermSet) << name;
        EXPECT_EQ(env.Term, c.Term.value_or("")) << name;
        EXPECT_EQ(env.TerminfoFound, c.Found) << name;
        EXPECT_EQ(env.CanMoveCursor, c.MovesCursor) << name;
        EXPECT_EQ(env.Colours, c.Colours) << name;
        EXPECT_EQ(env.NoColor, c.NoColorSet) << name;
        EXPECT_EQ(env.ColorTerm, c.ColorTerm.value_or("")) << name;
    }
}

TEST(TerminalSetup, ReadsWhetherTheTerminalHasAnAlternateScreen)
{
    struct Case {
        const char* Term;
        bool Alternate;
    } cases[] = {{"xterm-256color", true}, {"xterm", true}, {"screen", true}, {"linux", false}, {"vt100", false}};
    for (const Case& c : cases) {
        // Only TERM is controlled here; NO_COLOR and COLORTERM keep whatever the host has, which
        // is why nothing but AlternateScreen is compared.
        ScopedEnv term("TERM", std::string(c.Term));
        EXPECT_EQ(ReadTerminalEnvironment(-1).AlternateScreen, c.Alternate) << c.Term;
    }
}
