// For the tests of planning a game: a file system given as a table of paths
// and what each is, so that a plan is worked out without touching the disk.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "platform/host/games/child.h"

// A path the table lacks is no file; no folder lists anything.
inline FileSystemView Disk(const std::map<std::string, FileFacts>& files)
{
    return {[files](const std::string& path) {
                auto it = files.find(path);
                return it == files.end() ? FileFacts{} : it->second;
            },
            [](const std::string&) { return std::vector<std::string>{}; }};
}
