// For tests on the host: an environment variable set or unset for as long as
// a test needs it, a whole file read into a string, and the arguments DOSBox
// is expected to get.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// Sets an environment variable (unsets it, for no value) and puts back what
// was there before when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : Name(name)
    {
        if (const char* old = std::getenv(name))
            Old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (Old)
            setenv(Name, Old->c_str(), 1);
        else
            unsetenv(Name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* Name;
    std::optional<std::string> Old;
};

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The arguments, one a line, that DOSBox gets to start a DOS game through
// KEXEC.COM in the hand-over folder `handOver`, mounted as Y:.
inline std::string ExpectedDosboxArgs(const std::string& handOver)
{
    return "-userconf\n-noautoexec\n-c\nmount c .\n-c\nmount y \"" + handOver + "\"\n-c\nc:\n-c\nY:\\KEXEC\n-c\nexit\n";
}
