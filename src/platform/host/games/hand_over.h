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

struct HandOver {
    std::string Path;  // the folder, as DOSBox mounts it; empty when none was made
    int PlaceFd = -1;  // the folder it is in (the place that was checked)
    int Fd = -1;       // the folder itself: its files are made, read and removed through it
};

// Makes the hand-over folder in $XDG_RUNTIME_DIR when that is a safe place
// with room for the folder's path, else in $TMPDIR (or /tmp), which must be
// one. A safe place is one no one else can reach: every folder from / down
// to it, and every link on the way, belongs to root or the user, and none of
// those folders may be written by anyone else unless it has the sticky bit
// (as /tmp). The place is resolved once, one name at a time, and the folder
// is made and removed through the descriptors of what was checked. Puts
// KEXEC.COM (copied from `execProgram`) and `request` in it, and room for
// the result. On any failure nothing is left, and `problem` says why and
// what to do.
HandOver MakeHandOver(const std::string& execProgram, const std::string& request, std::string& problem);

// The result file's bytes: at most a few hundred, which is all it holds.
// `written` is false when the exec program has not written it (the room
// made for it is still there: DOSBox ended before the game did).
std::string ReadHandOverResult(const HandOver& handOver, bool& written);

// Removes the folder and everything in it.
void RemoveHandOver(HandOver& handOver);

// Removes the folder of the game that runs, as a signal ends the program:
// it makes only calls that are safe in a signal handler. MakeHandOver sets
// it as the ending clean-up, RemoveHandOver takes it off again.
void RemoveRunningHandOver();
