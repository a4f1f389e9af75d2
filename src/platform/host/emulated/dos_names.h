// DOS file names in a host folder: DOS tells no case apart, the host's file
// system does. Owns the lookup that the emulated DOS and the game runner share.
#pragma once
#include <string>
#include <vector>

// The names in a folder, without "." and ".."; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// Equal apart from the case of ASCII letters, as DOS compares names.
bool SameDosName(const std::string& a, const std::string& b);

// The entries that are `name` to DOS.
std::vector<std::string> EntriesNamed(const std::vector<std::string>& entries, const std::string& name);
