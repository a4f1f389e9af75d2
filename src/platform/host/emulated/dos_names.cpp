/*
 * Finds the one host file that a DOS name stands for. LookUpDosName asks for the exact name first
 * and lists the folder only when that fails; EntriesNamed then filters the list with SameDosName.
 * A name comes back only when a single candidate is left.
 */
#include "platform/host/emulated/dos_names.h"
#include <dirent.h>

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

static char LowerAscii(char c)
{
    // Independent of the locale: bytes outside A-Z stay as they are and must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameDosName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::vector<std::string> EntriesNamed(const std::vector<std::string>& entries, const std::string& name)
{
    std::vector<std::string> matches;
    for (const std::string& entry : entries)
        if (SameDosName(entry, name))
            matches.push_back(entry);
    return matches;
}

DosNameLookup LookUpDosName(const std::string& name, const std::function<bool(const std::string&)>& exists,
                            const std::function<std::vector<std::string>()>& entries)
{
    if (exists(name))
        return {NameFound::Exactly, name};
    std::vector<std::string> matches = EntriesNamed(entries(), name);
    if (matches.empty())
        return {NameFound::None, ""};
    // With "Game.exe" and "GAME.EXE" side by side, nothing decides which one "game.exe" means.
    if (matches.size() > 1)
        return {NameFound::Several, ""};
    return {NameFound::ApartFromCase, matches[0]};
}
