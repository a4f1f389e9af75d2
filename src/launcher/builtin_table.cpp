// The built-in games' table as the build made it (tools/menugen.cpp, which
// says how it is packed), unpacked into the games table at start in place of
// parsing their text.
#include "launcher/menufile.h"

const uint8_t NodeEnd = 0x1F;
// A node's bytes in the table: NoteLines and all after it to the parser's own.
const uint8_t NodeBytes = offsetof(MenuNode, Line) - offsetof(MenuNode, NoteLines);

// The pool and the nodes' codes after it, from their pieces and copies.
static void UnpackPool()
{
    const uint8_t* in = BuiltInTable;
    uint8_t* out = MenuPool;
    do {
        unsigned code = *in++;
        const uint8_t* from = in;
        unsigned n = code + 1;
        if (code >= 0x80) {
            from = out - ((code & 3) << 8 | *in++) - 1;
            n = (code >> 2 & 31) + 2;
        } else {
            in += n;
        }
        __builtin_memcpy(out, from, n);  // a copy never overlaps what it makes
        out += n;
    } while (out < MenuPool + BuiltInUnpackedBytes);
}

void MenuUseBuiltIn()
{
    UnpackPool();
    uint16_t at = 1;  // the pool's next text
    // The codes lie after the pool; left there, they are past MenuPoolUsed,
    // where no text is.
    const uint8_t* in = MenuPool + BuiltInPoolBytes;
    __builtin_memset(MenuNodes, 0, BuiltInNodeCount * sizeof(MenuNode));
    for (MenuNode* node = MenuNodes; node < MenuNodes + BuiltInNodeCount; ++node) {
        __builtin_memcpy(&node->NoteLines, in, NodeBytes);
        in += NodeBytes;
        for (uint8_t slot; (slot = *in++) != NodeEnd;) {
            (slot < TextFields ? node->Texts[slot] : node->NoteFirst) = at;
            for (uint8_t texts = slot < TextFields ? 1 : node->NoteLines; texts != 0; --texts)
                at = static_cast<uint16_t>(at + 1 + MenuPool[at]);
        }
    }
    NodeCount = BuiltInNodeCount;
    MenuGameCount = BuiltInGameCount;
    MenuPoolUsed = BuiltInPoolBytes;
}
