// The hand-over folder of a DOS game: a fresh folder of the user's own that
// DOSBox mounts as drive Y:, holding KEXEC.COM, the request (the game's name
// and tail) and, once the game has run, KEXEC.COM's result. Owns where the
// folder is made (a place no one else can reach), its files, and its
// removal, however the program ends. What the files mean is dosbox.h's.
#pragma once
#include <string>

// The longest path of a mounted folder that DOSBox takes: 0.74 aborts on a
// longer one (a fixed buffer for the path of a file under it).
constexpr size_t DosboxMountPathLongest = 238;

// Why `folder` (an absolute path) is no safe place for a hand-over folder,
// or empty when it is one: every folder from / down to it, links resolved,
// must belong to root or the user, and none may be writable by anyone else
// unless it has the sticky bit (as /tmp), under which no one else may
// rename or remove what is the user's.
std::string UnsafePlaceBecause(const std::string& folder);

struct HandOver {
    std::string Path;  // the folder, as DOSBox mounts it; empty when none was made
    int PlaceFd = -1;  // the folder it is in
    int Fd = -1;       // the folder itself: its files are made, read and removed through it
};

// Makes the hand-over folder in $XDG_RUNTIME_DIR when that is a safe place,
// else in $TMPDIR (or /tmp), which must be one; puts KEXEC.COM (copied from
// `execProgram`) and `request` in it, and room for the result. On any
// failure nothing is left, and `problem` says why and what to do.
HandOver MakeHandOver(const std::string& execProgram, const std::string& request, std::string& problem);

// The result file's bytes: at most a few hundred, which is all it holds.
// `written` is false when the exec program has not written it (the room
// made for it is still there: DOSBox ended before the game did).
std::string ReadHandOverResult(const HandOver& handOver, bool& written);

// Removes the folder and everything in it.
void RemoveHandOver(HandOver& handOver);
