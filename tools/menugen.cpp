// menugen: runs the menu file's parser on the built-in games' text
// (src/launcher/builtin_menu.cpp) while building and writes the games table
// it leaves as the C++ byte table BuiltInTable, which the launcher unpacks at
// start instead of parsing the text again.
//
//   menugen <out.cpp>
//
// The table is the pool and then the codes of the nodes, packed as one: as
// its bytes come, pieces of bytes as they are and copies of bytes already
// unpacked (a caption's padding, a hint or a tail that an earlier game has
// too). A byte below 80h is a piece of that many bytes and one more; else
// bits 2-6 and 2 are a copy's length, and bits 0-1 with the next byte its
// distance back, less 1, which is never less than the length: a copy never
// overlaps the bytes it makes. builtin_table.cpp unpacks it into MenuPool, where
// the codes then lie after the pool, and reads the nodes from them:
// - Each node as its bytes from NoteLines on, as they are, then the slots of
//   its texts in the pool's order, ended by NodeEnd: slots 0-8 the words
//   Texts[], slot 9 NoteFirst, each given the next text of the pool
//   (NoteFirst its NoteLines lines). The parser writes the texts into the
//   pool in node order, so the table need not hold their offsets; a copy
//   of a like node's bytes costs two. The rest is 0.
// A fault in the text is reported on stderr with its line and the exit code
// is 1; so is a table that this coding cannot hold. The output file is only
// written for a sound text.
//
// The node layout is the same on the build machine and on DOS (bytes and
// 16-bit words, no pointers), which the generated file checks by the size.
// The generated source must also build for the 16-bit DOS target: it
// includes menufile.h only.
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#include "launcher/menufile.h"

namespace {

const size_t MaxPiece = 128, MinCopy = 2, MaxCopy = 33, MaxDistance = 1024;

// `bytes` as pieces and copies, the fewest bytes there are: for each place,
// the cheapest way to reach it from one before it.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& bytes)
{
    const size_t n = bytes.size();
    struct Step {
        size_t Cost = SIZE_MAX, From = 0, Distance = 0;  // Distance 0: a piece
    };
    std::vector<Step> best(n + 1);
    best[0].Cost = 0;
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 1; k <= MaxPiece && i + k <= n; ++k)
            if (best[i].Cost + 1 + k < best[i + k].Cost)
                best[i + k] = Step{best[i].Cost + 1 + k, i, 0};
        for (size_t d = 1; d <= MaxDistance && d <= i; ++d)
            // Never over the bytes it makes, so that it is a block copy.
            for (size_t len = 0; i + len < n && len < MaxCopy && len < d && bytes[i + len] == bytes[i + len - d];) {
                ++len;
                if (len >= MinCopy && best[i].Cost + 2 < best[i + len].Cost)
                    best[i + len] = Step{best[i].Cost + 2, i, d};
            }
    }
    std::vector<size_t> ends;
    for (size_t at = n; at > 0; at = best[at].From)
        ends.push_back(at);
    std::vector<uint8_t> out;
    for (size_t e = ends.size(); e-- > 0;) {
        const Step& step = best[ends[e]];
        const size_t len = ends[e] - step.From;
        if (step.Distance == 0) {
            out.push_back(static_cast<uint8_t>(len - 1));
            out.insert(out.end(), bytes.begin() + step.From, bytes.begin() + ends[e]);
        } else {
            out.push_back(static_cast<uint8_t>(0x80 | (len - MinCopy) << 2 | (step.Distance - 1) >> 8));
            out.push_back(static_cast<uint8_t>(step.Distance - 1));
        }
    }
    return out;
}

const uint8_t NodeEnd = 0x1F;

// The nodes as what each sets; false when the pool's texts are not in node
// order, one after another, as the coding needs.
bool NodesPacked(std::vector<uint8_t>& out)
{
    uint16_t at = 1;  // the pool's next text
    auto skip = [&] { at = static_cast<uint16_t>(at + 1 + MenuPool[at]); };
    for (uint8_t n = 0; n < NodeCount; ++n) {
        const MenuNode& node = MenuNodes[n];
        // The words in the order of their texts in the pool.
        std::vector<uint8_t> words;
        for (uint16_t next = at;;) {
            uint8_t w = 0;
            while (w < TextFields && node.Texts[w] != next)
                ++w;
            if (w == TextFields && !(node.NoteLines != 0 && node.NoteFirst == next))
                break;
            words.push_back(w);
            at = next;
            for (uint8_t lines = w < TextFields ? 1 : node.NoteLines; lines > 0; --lines)
                skip();
            next = at;
        }
        size_t given = 0;
        for (uint8_t w = 0; w < TextFields; ++w)
            given += node.Texts[w] != 0;
        if (words.size() != given + (node.NoteLines != 0))
            return false;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&node);
        out.insert(out.end(), bytes + offsetof(MenuNode, NoteLines), bytes + offsetof(MenuNode, Line));
        // The texts after the bytes: NoteLines says how many the note takes.
        out.insert(out.end(), words.begin(), words.end());
        out.push_back(NodeEnd);
    }
    return at == MenuPoolUsed;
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
    static_assert(offsetof(MenuNode, NoteFirst) == 2 * TextFields && offsetof(MenuNode, NoteLines) == 2 * TextFields + 2,
                  "the words come first, then the bytes from NoteLines on");
    static_assert(TextFields < NodeEnd, "no slot is taken for the end");
    std::vector<uint8_t> unpacked(MenuPool, MenuPool + MenuPoolUsed);
    if (!NodesPacked(unpacked)) {
        std::cerr << "menugen: the parser left the pool's texts out of node order, which the table cannot hold\n";
        return 1;
    }
    if (unpacked.size() > MenuPoolBytes) {
        std::cerr << "menugen: the pool and the nodes' codes do not fit into MenuPool\n";
        return 1;
    }
    std::vector<uint8_t> table = Packed(unpacked);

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
    line("extern const uint16_t BuiltInPoolBytes = ", MenuPoolUsed, ";\n");
    line("extern const uint16_t BuiltInUnpackedBytes = ", unpacked.size(), ";\n");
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
