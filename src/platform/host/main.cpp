// kaldro for the host: for now a demonstration of the console and direct video
// on the emulated PC, printed as text.
#include <cstdio>
#include <string>
#include "platform/host/emulated_pc.h"
#include "screen/console.h"
#include "screen/video.h"
#include "system/heap.h"
#include "system/mik.h"

static std::string Utf8(uint16_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

int main()
{
    EmulatedPc pc(Adapter::Vga);
    CurrentPc = &pc;
    HeapReset();
    ConsoleInit();
    VideoInit();
    WriteAt(11, 1, 0x1F, "┌───────────────────────────┐"_mik);
    WriteAt(11, 2, 0x1E, "│ KALDRO на емулирания PC   │"_mik);
    WriteAt(11, 3, 0x1F, "└───────────────────────────┘"_mik);
    MoveCursor(1, 5);
    ConsoleAttr = 0x07;
    ConsoleWrite("Console and direct video are working."_mik);
    for (int row = 1; row <= 6; ++row) {
        std::string line;
        for (int column = 1; column <= 80; ++column)
            line += Utf8(MikCodePoints[pc.CharAt(column, row)]);
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
