#include "platform/host/command_line.h"
#include <filesystem>
#include <unistd.h>

// KALDRO_VERSION comes from the build, which reads it from the changelog;
// KALDRO_DEMO_FOLDER is where the configured install puts the demo folder.
const char* const KaldroVersion = KALDRO_VERSION;

const char* const UsageText =
    "Usage: kaldro [OPTION]... [GAMES-FOLDER]\n"
    "Shows a menu of DOS games and starts the chosen one from GAMES-FOLDER\n"
    "(by default the current folder) in this terminal.\n"
    "\n"
    "  --adapter vga|ega|cga|mda  the display adapter of the emulated PC\n"
    "                             (by default from the terminal's colours)\n"
    "  --menu FILE                the games of the menu from FILE (by default\n"
    "                             KALDRO.INI in GAMES-FOLDER, else the built-in ones)\n"
    "  -h, --help                 show this help and end\n"
    "      --version              show the version and end\n"
    "\n"
    "Exit status: 0 when the launcher or the game ends; 1 when the terminal\n"
    "cannot be used or the user leaves at the size notice; 2 for a wrong\n"
    "command line or a games folder that cannot be entered.\n";

std::string HelpText()
{
    // The demo folder beside the running kaldro's bin/ when it is there (an
    // install under any prefix), else the configured install's.
    std::string demo = KALDRO_DEMO_FOLDER;
    char own[4096];
    ssize_t got = readlink("/proc/self/exe", own, sizeof own - 1);
    if (got > 0) {
        namespace fs = std::filesystem;
        fs::path beside = (fs::path(std::string(own, static_cast<size_t>(got))).parent_path() /
                           "../share/kaldro/demo").lexically_normal();
        std::error_code failed;
        if (fs::is_directory(beside, failed))
            demo = beside.string();
    }
    return std::string(UsageText) +
           "\n"
           "More in the manual: man kaldro. To try the launcher on stand-ins for the\n"
           "seven games, which show the command line they get:\n"
           "  kaldro " + demo + "\n";
}

// The match is exact, case included: "VGA" or an empty value gives nullopt, which the caller turns
// into an error.
static std::optional<Adapter> AdapterNamed(const std::string& name)
{
    static const struct {
        const char* Name;
        Adapter Card;
    } names[] = {{"vga", Adapter::Vga}, {"ega", Adapter::Ega}, {"cga", Adapter::Cga}, {"mda", Adapter::Mda}};
    for (const auto& n : names)
        if (name == n.Name)
            return n.Card;
    return std::nullopt;
}

static CommandLine Wrong(std::string problem)
{
    CommandLine line;
    line.Action = CommandAction::Error;
    line.Problem = std::move(problem) + " (see kaldro --help)";
    return line;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    bool folderGiven = false, optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            line.Action = CommandAction::Help;
            return line;
        } else if (!optionsEnded && arg == "--version") {
            line.Action = CommandAction::Version;
            return line;
        } else if (!optionsEnded && (arg == "--adapter" || arg.rfind("--adapter=", 0) == 0)) {
            std::string value;
            if (arg == "--adapter") {
                if (i + 1 == args.size())
                    return Wrong("--adapter needs one of vga, ega, cga, mda");
                value = args[++i];
            } else {
                value = arg.substr(10);
            }
            line.Chosen = AdapterNamed(value);
            if (!line.Chosen)
                return Wrong("unknown adapter '" + value + "'; choose one of vga, ega, cga, mda");
        } else if (!optionsEnded && (arg == "--menu" || arg.rfind("--menu=", 0) == 0)) {
            if (arg == "--menu") {
                if (i + 1 == args.size())
                    return Wrong("--menu needs a file");
                line.MenuFile = args[++i];
            } else {
                line.MenuFile = arg.substr(7);
            }
            if (line.MenuFile.empty())
                return Wrong("the menu file's name is empty");
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return Wrong("unknown option '" + arg + "'");
        } else if (folderGiven) {
            return Wrong("one games folder only, not also '" + arg + "'");
        } else {
            if (arg.empty())
                return Wrong("the games folder's name is empty");
            line.Folder = arg;
            folderGiven = true;
        }
    }
    return line;
}
