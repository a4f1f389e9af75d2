// DOS file names in a host folder: DOS tells no case apart, the host's file
// system does. Owns the lookup that the emulated DOS and the game runner share.
#pragma once
#include <functional>
#include <string>
#include <vector>

// The names in a folder, without "." and ".."; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// Equal apart from the case of ASCII letters, as DOS compares names.
bool SameDosName(const std::string& a, const std::string& b);

// The entries that are `name` to DOS.
std::vector<std::string> EntriesNamed(const std::vector<std::string>& entries, const std::string& name);

// How `name` is found in a folder: exactly, when `exists` says a file of that
// very name is there; otherwise as the one entry (`entries` lists them) that
// is the name apart from case. None, or several such entries, find nothing.
enum class NameFound { Exactly, ApartFromCase, None, Several };
struct DosNameLookup {
    NameFound How;
    std::string Name;  // the name on the host, empty when nothing was found
};
DosNameLookup LookUpDosName(const std::string& name, const std::function<bool(const std::string&)>& exists,
                            const std::function<std::vector<std::string>()>& entries);
