// The DOS tests' main: they need the emulator and the dos build. Under CI
// (CI set) a missing one fails the run; elsewhere the run is skipped with exit
// code 77. "--emulator=dosbox-x" runs them in DOSBox-X under Node instead of
// DOSBox; it comes first, since the flow tests' cases are made from its
// machines when GoogleTest starts.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "dos_flows.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--emulator=dosbox-x") == 0) {
            DosEmulator = Emulator::DosBoxX;
            std::memmove(argv + i, argv + i + 1, (argc - i) * sizeof *argv);
            --argc;
            break;
        }
    ::testing::InitGoogleTest(&argc, argv);
    DosBuildFolder = KALDRO_DOS_BUILD;
    if (const char* folder = std::getenv("KALDRO_DOS_BUILD"))
        DosBuildFolder = folder;
    NodePackageFolder = KALDRO_NODE_PACKAGE;
    if (const char* folder = std::getenv("KALDRO_NODE_PACKAGE"))
        NodePackageFolder = folder;
    // Figures of an earlier run are not this one's.
    if (const char* figures = std::getenv("KALDRO_DOS_FIGURES"))
        std::remove(figures);
    std::string missing = DosBoxMissing(DosBuildFolder);
    if (!missing.empty()) {
        bool ci = std::getenv("CI") != nullptr;
        std::fprintf(stderr, "DOS tests in %s %s: %s\n", EmulatorName(), ci ? "cannot run" : "skipped",
                     missing.c_str());
        return ci ? 1 : 77;
    }
    int result = RUN_ALL_TESTS();
    PrintFigures();
    RemoveRuns();
    return result;
}
