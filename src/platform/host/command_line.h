// The command line of kaldro: the games folder, the adapter to emulate, the menu file, help
// and version. Parsing is a pure function of the arguments; acting on them
// (entering the folder, printing) is main's.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include "platform/host/emulated/emulated_pc.h"

enum class CommandAction { Run, Help, Version, Error };

struct CommandLine {
    CommandAction Action = CommandAction::Run;
    std::string Folder;             // the games folder; empty: the current one
    std::optional<Adapter> Chosen;  // --adapter; unset: from the terminal
    std::string MenuFile;           // --menu; empty: KALDRO.INI in the games folder
    std::string Problem;            // for Error: one line, without "kaldro: "
};

// args: the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const KaldroVersion;
extern const char* const UsageText;  // how kaldro is started: the start of --help
// What --help prints: the usage, then where to read more and the demo folder.
std::string HelpText();
