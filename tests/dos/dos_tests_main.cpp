// The DOS tests' main: they need DOSBox and the dos build. Under CI (CI set)
// a missing one fails the run; elsewhere the run is skipped with exit code 77.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "dos_flows.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    DosBuildFolder = KALDRO_DOS_BUILD;
    if (const char* folder = std::getenv("KALDRO_DOS_BUILD"))
        DosBuildFolder = folder;
    std::string missing = DosBoxMissing(DosBuildFolder);
    if (!missing.empty()) {
        bool ci = std::getenv("CI") != nullptr;
        std::fprintf(stderr, "DOS tests %s: %s\n", ci ? "cannot run" : "skipped", missing.c_str());
        return ci ? 1 : 77;
    }
    int result = RUN_ALL_TESTS();
    PrintFigures();
    RemoveRuns();
    return result;
}
