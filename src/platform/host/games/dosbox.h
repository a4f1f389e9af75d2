// DOS games in DOSBox: the exec program that starts a game with its command
// tail byte for byte (KEXEC.COM, from the dos build), the hand-over folder
// mounted as drive Y: for it, and what DOSBox's log and the exec program's
// result say once DOSBox has ended. Planning and starting processes are
// child.h's.
#pragma once
#include <string>
#include <vector>
#include "platform/host/games/child.h"

// Where KEXEC.COM may be for the kaldro at `executable`, in the order they
// are tried: the installed one (bin/kaldro and lib/kaldro/KEXEC.COM), the dos
// build inside its build folder (build/kaldro and build/dos/KEXEC.COM, as the
// plain build makes them) and the dos build beside it (build/host/kaldro and
// build/dos/KEXEC.COM, as the presets make them). None for a relative path.
std::vector<std::string> ExecProgramPlaces(const std::string& executable);

// The DOSBox command line that mounts the current directory as C: and
// `handOver` as Y:, and runs Y:\KEXEC from drive C:.
std::vector<std::string> DosboxExecArgv(const std::string& handOver);

// KEXEC.REQ for a program and its tail: the name, a zero byte, the tail.
std::string ExecRequestBytes(const std::string& program, const std::string& tail);

// Whether SDL, and so DOSBox, has a display to show a game on: without
// DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER it falls back to a text driver
// that writes the game's picture into the log.
bool DosboxHasDisplay(const char* display, const char* waylandDisplay, const char* sdlVideoDriver);

// DOSBox's own report of a failure in its output ("Exit to error: ..."), the
// text after the colon; empty when there is none. DOSBox ends with exit code
// 0 even then.
std::string DosboxFailureIn(const std::string& output);

// Runs a planned DOS game (ChildKind::Dos) and waits for DOSBox, which
// starts it through KEXEC.COM. Returns 0 when the game ran, or a DOS error code with `problem` set
// to one line that says why and what to do. `exitCode` gets the game's own
// exit code when KEXEC.COM reported one, else -1.
uint16_t RunDosGame(const ChildPlan& plan, std::string& problem, int* exitCode = nullptr);
