// menugen: runs the menu file's parser on the built-in games' text
// (src/launcher/builtin_menu.cpp) while building and writes the games table
// it leaves as the C++ byte table BuiltInTable, which the launcher unpacks at
// start instead of parsing the text again.
//
//   menugen <out.cpp>
//
// The table is the bytes of the nodes, then those of the pool's texts, each
// part packed on its own: most of the nodes' bytes are 0 and the captions are
// padded with spaces, so a run of either is a mark and its length. The marks
// are the two bytes the table holds least often, so that a mark meant as
// itself (the mark and 0) is rare. A fault in the text is reported on stderr
// with its line and the exit code is 1; the output file is only written for
// a sound text.
//
// The node layout is the same on the build machine and on DOS (bytes and
// 16-bit words, no pointers), which the generated file checks by the size.
// The generated source must also build for the 16-bit DOS target: it
// includes menufile.h only.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#include "launcher/menufile.h"

namespace {

// The part `bytes` packed: a run of zeros or of spaces as its mark and its
// length, a mark meant as itself as the mark and 0, any other byte as it is.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& bytes, uint8_t zeroMark, uint8_t spaceMark)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bytes.size();) {
        uint8_t b = bytes[i];
        size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == b && run < 255)
            ++run;
        if ((b == 0 || b == ' ') && run >= 2) {
            out.insert(out.end(), {b == 0 ? zeroMark : spaceMark, static_cast<uint8_t>(run)});
            i += run;
            continue;
        }
        if (b == 0 || b == ' ')
            out.push_back(b);
        else if (b == zeroMark || b == spaceMark)
            out.insert(out.end(), {b, 0});
        else
            out.push_back(b);
        ++i;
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
    // The marks are the two bytes the table holds least often.
    size_t count[256] = {};
    for (uint8_t b : nodeBytes)
        ++count[b];
    for (uint8_t b : poolBytes)
        ++count[b];
    count[0] = count[' '] = SIZE_MAX;
    uint8_t zeroMark = 1, spaceMark = 2;
    for (int b = 1; b < 256; ++b)
        if (count[b] < count[zeroMark])
            zeroMark = static_cast<uint8_t>(b);
    count[zeroMark] = SIZE_MAX;
    for (int b = 1; b < 256; ++b)
        if (count[b] < count[spaceMark])
            spaceMark = static_cast<uint8_t>(b);
    std::vector<uint8_t> table = Packed(nodeBytes, zeroMark, spaceMark);
    std::vector<uint8_t> pool = Packed(poolBytes, zeroMark, spaceMark);
    table.insert(table.end(), pool.begin(), pool.end());

    std::string out = "// Made by tools/menugen.cpp from src/launcher/builtin_menu.cpp: the built-in\n"
                      "// games as the menu file's parser leaves them, packed. Not to be edited.\n"
                      "#include \"launcher/menufile.h\"\n\n";
    out += "static_assert(sizeof(MenuNode) == " + std::to_string(sizeof(MenuNode)) +
           ", \"the nodes are laid out as on the build machine\");\n";
    out += "extern const uint8_t BuiltInNodeCount = " + std::to_string(NodeCount) + ";\n";
    out += "extern const uint8_t BuiltInGameCount = " + std::to_string(MenuGameCount) + ";\n";
    out += "extern const uint16_t BuiltInPoolBytes = " + std::to_string(poolUsed) + ";\n";
    out += "extern const uint8_t BuiltInZeroRun = " + std::to_string(zeroMark) + ";\n";
    out += "extern const uint8_t BuiltInSpaceRun = " + std::to_string(spaceMark) + ";\n";
    out += "extern const uint8_t BuiltInTable[] = {";
    for (size_t i = 0; i < table.size(); ++i) {
        if (i % 16 == 0)
            out += "\n   ";
        out += " " + std::to_string(table[i]) + ",";
    }
    out += "\n};\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    if (!file.flush()) {
        std::cerr << "menugen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
