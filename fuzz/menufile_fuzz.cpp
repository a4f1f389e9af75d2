// libFuzzer target: the menu file's parser fed any bytes, in pieces of any
// size as the reader hands them on. After each input the games table must
// hold only what the parser promises: every kept game and choice with a
// caption that fits its button, a program to run where it runs one, a level
// range within 1 to 99 and a tail within DOS's 126 bytes, parents before
// their choices, texts inside the pool, and faults only with their lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "launcher/menufile.h"

namespace {

void Require(bool rule, const char* what)
{
    if (!rule) {
        std::fprintf(stderr, "menufile_fuzz: %s\n", what);
        std::abort();
    }
}

void CheckText(uint16_t at)
{
    if (at == 0)
        return;
    Require(at < MenuPoolBytes && at + 1 + MenuPool[at] <= MenuPoolBytes, "a text outside the pool");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 40000)
        return 0;
    // The first byte: whether Linux programs run (bit 0) and the size of
    // the pieces the rest comes in (1 to 128 bytes).
    bool native = size > 0 && (data[0] & 1);
    size_t piece = size > 0 ? 1 + (data[0] >> 1) : 1;
    std::vector<uint8_t> text(data + (size > 0 ? 1 : 0), data + size);  // the parser changes lines in place
    MenuParseStart(native);
    for (size_t at = 0; at < text.size(); at += piece)
        MenuParseBytes(text.data() + at, static_cast<uint16_t>(std::min(piece, text.size() - at)));
    MenuParseEnd();

    Require(MenuGameCount <= MaxGames && NodeCount <= MaxNodes, "more games or nodes than the limits");
    Require(MenuFaultCount <= MaxFaults && MenuFaultCount <= MenuFaultsFound, "fault counts");
    uint8_t games = 0;
    for (uint8_t n = 0; n < NodeCount; ++n) {
        const MenuNode& node = MenuNodes[n];
        for (uint16_t at : node.Texts)
            CheckText(at);
        if (node.Parent == NoParent) {
            ++games;
            Require(NodeText(node, CaptionText).Len <= MainCaptionWidth, "a main-menu caption too long");
        } else {
            Require(node.Parent < n, "a choice before its parent");
        }
        Require(NodeText(node, CaptionText).Len > 0, "a kept node without a caption");
        Require(node.Children <= MaxChoices, "a submenu of more than twenty");
        Require(NodeText(node, TailText).Len <= MaxTailBytes, "a tail longer than DOS takes");
        Require(node.MaxLevel <= 99 && node.MinLevel <= node.MaxLevel, "a level range out of bounds");
        Require(native || !node.Native, "a Linux program where none runs");
        if (node.Children == 0)
            Require(NodeText(MenuNodes[ProgramFrom(n)], ProgramText).Len > 0, "a choice with nothing to run");
        uint16_t at = node.NoteFirst;
        for (uint8_t i = 0; i < node.NoteLines; ++i, at = static_cast<uint16_t>(at + 1 + MenuPool[at]))
            CheckText(at);
    }
    Require(games == MenuGameCount, "the games counted are not the games kept");
    for (uint8_t i = 0; i < MenuFaultCount; ++i)
        Require(MenuFaults[i].Kind <= FaultWindow, "a fault of no kind");
    return 0;
}
