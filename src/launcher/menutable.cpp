// The games table as the parser leaves it: the nodes, the pool of their
// texts, and the way from a node to what it takes from the nodes above it.
#include "launcher/menufile.h"

MenuNode MenuNodes[MaxNodes];
uint8_t NodeCount;
uint8_t MenuGameCount;
uint8_t MenuPool[MenuPoolBytes];
uint16_t MenuPoolUsed;

TextRef NodeText(const MenuNode& node, MenuText field)
{
    return PoolText(node.Texts[field]);
}

__attribute__((noinline)) uint16_t InheritedAt(uint8_t node, MenuText field)
{
    while (MenuNodes[node].Texts[field] == 0 && MenuNodes[node].Parent != NoParent)
        node = MenuNodes[node].Parent;
    return MenuNodes[node].Texts[field];  // the game's, 0, when none says it
}

TextRef InheritedText(uint8_t node, MenuText field)
{
    return PoolText(InheritedAt(node, field));
}

uint8_t LevelsFrom(uint8_t node)
{
    while (MenuNodes[node].MaxLevel == 0 && MenuNodes[node].Parent != NoParent)
        node = MenuNodes[node].Parent;
    return node;
}

uint8_t NoteFrom(uint8_t node)
{
    while (MenuNodes[node].NoteLines == 0 && MenuNodes[node].Parent != NoParent)
        node = MenuNodes[node].Parent;
    return node;
}

uint8_t FirstNumber(uint8_t node)
{
    uint8_t n = node;
    while (MenuNodes[n].First == NoFirst && MenuNodes[n].Parent != NoParent)
        n = MenuNodes[n].Parent;
    return MenuNodes[n].First != NoFirst ? MenuNodes[n].First : MenuNodes[LevelsFrom(node)].MinLevel;
}

uint8_t ProgramFrom(uint8_t node)
{
    while (MenuNodes[node].Texts[ProgramText] == 0 && MenuNodes[node].Parent != NoParent)
        node = MenuNodes[node].Parent;
    return node;
}

uint8_t GameNode(uint8_t index)
{
    uint8_t n = 0;
    for (;; ++n)
        if (MenuNodes[n].Parent == NoParent && index-- == 0)
            return n;
}

uint8_t ChoiceNode(uint8_t parent, uint8_t index)
{
    uint8_t n = static_cast<uint8_t>(parent + 1);
    for (;; ++n)
        if (MenuNodes[n].Parent == parent && index-- == 0)
            return n;
}
