// For the host tests of DOS games run through a stand-in dosbox: a
// temporary games folder as the current directory, a bin folder for the
// stand-in, the state home for its log and TMPDIR for hand-over folders.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "test_env.h"

namespace fs = std::filesystem;

// The first bytes of a DOS .EXE.
inline const std::string Mz = std::string("MZ\x90\x00", 4);

inline void Write(const fs::path& path, const std::string& content, fs::perms mode)
{
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, mode);
}

// No $XDG_RUNTIME_DIR unless a test sets one: TMPDIR holds the hand-overs.
class DosboxRun : public ::testing::Test {
protected:
    fs::path Root, Games, OldCwd;
    std::vector<std::unique_ptr<ScopedEnv>> Env;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kaldro-dosbox-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern;
        Games = Root / "games";
        for (const char* folder : {"games", "bin", "state", "tmp"})
            fs::create_directory(Root / folder);
        OldCwd = fs::current_path();
        fs::current_path(Games);
        SetEnv("PATH", (Root / "bin").string() + ":/usr/bin:/bin");
        SetEnv("XDG_STATE_HOME", (Root / "state").string());
        SetEnv("TMPDIR", (Root / "tmp").string());
        SetEnv("XDG_RUNTIME_DIR", std::nullopt);
        SetEnv("SDL_VIDEODRIVER", "dummy");
    }
    void TearDown() override
    {
        fs::current_path(OldCwd);
        while (!Env.empty())
            Env.pop_back();  // the last set first, so each puts back what was before it
        std::error_code ignored;
        fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(Root, ignored);
    }
    void SetEnv(const char* name, const std::optional<std::string>& value)
    {
        Env.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    // A stand-in dosbox running `body` after recording its arguments, one a line.
    void MakeDosbox(const std::string& body)
    {
        Write(Root / "bin" / "dosbox",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (Root / "args").string() + "'\n" +
                  body,
              fs::perms(0755));
    }
    std::string Log() { return ReadAll(Root / "state" / "kaldro" / "dosbox.log"); }
};

