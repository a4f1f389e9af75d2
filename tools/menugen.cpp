// menugen: runs the menu file's parser on the built-in games' text
// (src/launcher/builtin_menu.cpp) while building and writes the games table
// it leaves as the C++ byte table BuiltInTable, which the launcher unpacks at
// start instead of parsing the text again.
//
//   menugen <out.cpp>
//
// The table is the bytes of the nodes, then those of the pool's texts, each
// part packed on its own: most of the nodes' bytes are 0 and the captions are
// padded with spaces, so the table is pieces of bytes as they are, each with
// the run of zeros or spaces after it, which the launcher unpacks with a
// block copy and a block fill a piece. A fault in the text is reported on stderr
// with its line and the exit code is 1; the output file is only written for
// a sound text.
//
// The node layout is the same on the build machine and on DOS (bytes and
// 16-bit words, no pointers), which the generated file checks by the size.
// The generated source must also build for the 16-bit DOS target: it
// includes menufile.h only.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#include "launcher/menufile.h"

namespace {

// The part `bytes` packed: pieces of a count of bytes as they are, those
// bytes, and a run of zeros or spaces after them (bit 7: spaces; bits 0-6:
// how many, 0 for none).
std::vector<uint8_t> Packed(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bytes.size();) {
        // The bytes up to the next run of three or more zeros or spaces.
        size_t start = i, run = 0;
        for (; i < bytes.size() && i - start < 255; ++i) {
            run = 0;
            while (i + run < bytes.size() && bytes[i + run] == bytes[i] && run < 127)
                ++run;
            if ((bytes[i] == 0 || bytes[i] == ' ') && run >= 3)
                break;
            run = 0;
        }
        out.push_back(static_cast<uint8_t>(i - start));
        out.insert(out.end(), bytes.begin() + start, bytes.begin() + i);
        out.push_back(static_cast<uint8_t>(run == 0 ? 0 : (bytes[i] == ' ' ? 0x80 : 0) | run));
        i += run;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: menugen <out.cpp>\n";
        return 2;
    }
    MenuParseStart(false);  // as on DOS: DOS names only, no Linux programs
    MenuParseBuiltIn();
    MenuParseEnd();
    if (MenuFaultsFound != 0) {
        for (uint8_t i = 0; i < MenuFaultCount; ++i)
            std::cerr << "builtin_menu.cpp: line " << MenuFaults[i].Line << " of the built-in games: fault "
                      << int(MenuFaults[i].Kind) << "\n";
        return 1;
    }
    const uint16_t poolUsed = MenuPoolUsed;
    // A node's section line and the keys it gave are the parser's alone,
    // read while its game is checked: the table leaves them 0.
    for (uint8_t n = 0; n < NodeCount; ++n)
        MenuNodes[n].Line = MenuNodes[n].Set = 0;
    const uint8_t* nodes = reinterpret_cast<const uint8_t*>(MenuNodes);
    std::vector<uint8_t> nodeBytes(nodes, nodes + NodeCount * sizeof(MenuNode));
    std::vector<uint8_t> poolBytes(MenuPool, MenuPool + poolUsed);
    std::vector<uint8_t> table = Packed(nodeBytes);
    std::vector<uint8_t> pool = Packed(poolBytes);
    table.insert(table.end(), pool.begin(), pool.end());

    std::string out = "// Made by tools/menugen.cpp from src/launcher/builtin_menu.cpp: the built-in\n"
                      "// games as the menu file's parser leaves them, packed. Not to be edited.\n"
                      "#include \"launcher/menufile.h\"\n\n";
    // Appended a piece at a time: GCC 12 takes a literal joined to a string
    // for an overlapping copy (-Wrestrict).
    auto line = [&](const char* head, size_t value, const char* tail) {
        out += head;
        out += std::to_string(value);
        out += tail;
    };
    line("static_assert(sizeof(MenuNode) == ", sizeof(MenuNode), ", \"the nodes are laid out as on the build machine\");\n");
    line("extern const uint8_t BuiltInNodeCount = ", NodeCount, ";\n");
    line("extern const uint8_t BuiltInGameCount = ", MenuGameCount, ";\n");
    line("extern const uint16_t BuiltInPoolBytes = ", poolUsed, ";\n");
    out += "extern const uint8_t BuiltInTable[] = {";
    for (size_t i = 0; i < table.size(); ++i)
        line(i % 16 == 0 ? "\n    " : " ", table[i], ",");
    out += "\n};\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    if (!file.flush()) {
        std::cerr << "menugen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
