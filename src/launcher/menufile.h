// The menu file: the games table as data. Owns the format's one table of keys
// (each with the field it fills and the check it makes), the parser that fills
// the games table from a text line by line (menufile.cpp, its encodings
// menuencoding.h), the faults it found (each with its line) and the table
// itself (menutable.cpp): the main menu's games, each a tree of the choices of
// its submenus. Reading the file is menuload.cpp's, showing its faults
// faultbox.cpp's, running a game of the table gameentry.cpp's.
//
// The format: a section a game, `key = value` lines, `;` comments.
//   [game]        a game of the main menu
//   [choice]      a choice of the last game's submenu
//   [subchoice]   a choice of the last choice's submenu
// A choice takes what it does not say itself (program, tail, levels, title,
// note) from the game or choice above it.
#pragma once
#include <stdint.h>
#include "system/text.h"

// Limits of the table; beyond them a game or choice is refused with a fault.
const uint8_t MaxGames = 50;          // games in the main menu
const uint8_t MaxChoices = 20;        // choices in one submenu, Quit not counted
const uint8_t MaxNodes = 160;         // games and choices together
const uint16_t MenuPoolBytes = 7168;  // the texts of all of them
const uint8_t MaxLineBytes = 160;     // a line of the file, its line end not counted
const uint16_t MaxFileBytes = 32767;
const uint8_t MaxFaults = 40;         // kept to be shown; more are counted
const uint8_t MaxTailBytes = 126;     // what DOS passes to a program
const uint8_t MainCaptionWidth = 28;  // a main-menu button
const uint8_t NoParent = 0xFF;
const uint8_t NoFirst = 0xFF;         // MenuNode.First unset

// The texts of a node, by field.
enum MenuText : uint8_t {
    CaptionText,    // its button
    HintText,       // a game's hint in the main menu
    TestedText,     // the file tested when it is chosen; the program unless said
    ProgramText,    // the program run
    TailText,       // the command tail; %L marks the level's number
    TitleText,      // the level dialog's window title
    MenuTitleText,  // its submenu window's title
    QuitText,       // its submenu's Quit button
    NoteTitleText,  // the note window's title
    TextFields
};

// A game of the main menu or a choice of a submenu. Texts are offsets into
// MenuPool of a length byte and the MIK characters; 0 is unset.
struct MenuNode {
    uint16_t Texts[TextFields];
    uint16_t NoteFirst;        // the note's lines: NoteLines texts one after another in MenuPool
    uint8_t NoteLines;
    uint8_t Parent;            // its game or choice; NoParent for a game
    uint8_t MinLevel, MaxLevel;  // MaxLevel 0: no level dialog
    uint8_t First;             // the number the game is given for MinLevel; NoFirst: MinLevel
    uint8_t Window[6];         // its submenu's window: column, row, right - left, bottom - top,
                               // button column, Quit's row; all 0: laid out by the launcher
    uint8_t NoteWindow[4];     // column, row, right - left, bottom - top; 0 0 0 0: laid out
    uint8_t Row;               // its button's row in the submenu it is in; 0: laid out
    uint8_t Children;          // choices of its submenu
    bool Native;               // the program is the platform's own (a Linux program)
    bool Tests;                // it names its own file to test when chosen
    uint16_t Line;             // its section's line; while parsing only
    uint16_t Set;              // the keys given, one bit each (a repeated key is a fault); while parsing only
};

extern MenuNode MenuNodes[MaxNodes];
extern uint8_t NodeCount;
extern uint8_t MenuGameCount;      // nodes without a parent
extern uint8_t MenuPool[MenuPoolBytes];
extern uint16_t MenuPoolUsed;     // its bytes in use; MenuPool[0] is no text, offset 0 unset

// What is wrong, as the fault box tells it.
enum MenuFaultKind : uint8_t {
    FaultUnknownKey,
    FaultUnknownSection,
    FaultNoSection,
    FaultNoEquals,
    FaultMissing,        // a field the game needs: Detail names it
    FaultRepeated,
    FaultCaptionLong,
    FaultTooLong,        // another text: Detail names its key
    FaultBadNumber,
    FaultLevels,         // empty or over 99
    FaultTailLong,
    FaultNoLevelMark,    // levels without %L in the tail
    FaultMarkNoLevels,   // %L without levels
    FaultNotDosName,
    FaultNative,         // a Linux program where none can run
    FaultLineLong,
    FaultFileLarge,
    FaultTooManyGames,
    FaultTooManyChoices,
    FaultTooMany,        // games and choices together, or their texts
    FaultBadBytes,
    FaultNoGlyph,        // Detail: U+XXXX
    FaultUnreadable,
    FaultNoteApart,      // note lines must follow each other
    FaultWindow,         // a window off the screen or over the title
};

struct MenuFault {
    uint16_t Line;  // 0: the whole file
    MenuFaultKind Kind;
    TextBuf<16> Detail;
};
extern MenuFault MenuFaults[MaxFaults];
extern uint8_t MenuFaultCount;  // kept in MenuFaults
extern uint16_t MenuFaultsFound;  // all of them, kept or not

// Starts an empty table. Where the platform runs no programs of its own
// (DOS), a Linux program is refused, and so is a program name that is no DOS name.
void MenuParseStart(bool nativeRuns);
// The file's bytes as they come, in pieces of any size: lines end in LF or
// CR LF, a Ctrl-Z ends the text. A line may be UTF-8, MIK or ASCII. The
// bytes are changed in place: a line is turned into MIK where it is.
void MenuParseBytes(uint8_t* bytes, uint16_t len);
// Ends the text: the last line, then the last game, which is checked and
// kept when it is sound.
void MenuParseEnd();
// A fault of the file as a whole (unreadable, too large) at the current line.
void MenuFileFault(MenuFaultKind kind);

// Reads the games table at start-up: the menu file (MenuFileName) when there
// is one, else the built-in games; the faults found are told by ShowMenuFaults.
void LoadGamesTable();
extern TextRef MenuFileShown;  // the menu file's name as the faults name it
// All faults of the menu file in one message box that scrolls; nothing when none.
void ShowMenuFaults();

// The format's words: its keys, in the order of the parser's table of keys,
// then its three sections.
inline constexpr const char* MenuWords[] = {
    "caption", "hint", "test", "run", "linux", "tail", "levels", "first", "title", "menu", "window", "quit",
    "row", "note", "notetitle", "notewindow", "game", "choice", "subchoice"};
const uint8_t MenuKeyCount = 16;

// The built-in games in the menu file's format, compacted while compiling:
// comments and blank lines out, texts in MIK, and a control byte for each
// section, each key with its "=" and each run of spaces (MenuToken says which).
extern const uint8_t* const BuiltInMenu;
extern const uint16_t BuiltInMenuBytes;
void MenuParseBuiltIn();

// The games table that MenuParseBuiltIn leaves, made while building
// (tools/menugen.cpp, which says how it is packed) so that the launcher does
// not parse the text at every start: the pool and then each node as the
// fields it sets, its texts' offsets following from the pool's order, packed
// together as pieces and copies, unpacked into MenuPool.
extern const uint8_t BuiltInTable[];
extern const uint8_t BuiltInNodeCount;
extern const uint8_t BuiltInGameCount;
extern const uint16_t BuiltInPoolBytes;      // MenuPool[0] included
extern const uint16_t BuiltInUnpackedBytes;  // the pool and the nodes' codes after it
// Fills the games table with the built-in games, as MenuParseBuiltIn would.
void MenuUseBuiltIn();

// What a control byte of the compacted text stands for: a run of `Spaces`
// spaces (2 to 8) or a word of MenuWords followed by "=" for a key and put in
// brackets for a section.
constexpr uint8_t TokenOfWord(uint8_t word)
{
    // 0Eh-19h and 1Bh-1Fh, then 08h, 0Bh, 0Ch: neither tab, LF, CR nor Ctrl-Z.
    return word < 12 ? static_cast<uint8_t>(0x0E + word)
         : word < 16 ? static_cast<uint8_t>(0x1B + word - 12)
         : word == 16 ? 0x08 : word == 17 ? 0x0B : 0x0C;
}
constexpr uint8_t TokenOfSpaces(uint8_t spaces)  // 2 to 8: 01h-07h
{
    return static_cast<uint8_t>(spaces - 1);
}

// A node's own text, or empty.
TextRef NodeText(const MenuNode& node, MenuText field);
// A node's text, or its game's or choice's above it when it says none; and
// the same as its offset in MenuPool, which a caller keeps in a register
// (a TextRef that a call returns comes back through the stack).
TextRef InheritedText(uint8_t node, MenuText field);
uint16_t InheritedAt(uint8_t node, MenuText field);
// The node that gives a node its levels, note or program (itself or one above).
uint8_t LevelsFrom(uint8_t node);
uint8_t NoteFrom(uint8_t node);
uint8_t ProgramFrom(uint8_t node);
// The number the game is given for the node's first level.
uint8_t FirstNumber(uint8_t node);
// The index of the i-th game of the main menu, and of a node's i-th choice.
uint8_t GameNode(uint8_t index);
uint8_t ChoiceNode(uint8_t parent, uint8_t index);
// The text at `at` in MenuPool (its length byte, then its characters), read
// in place; MenuPool[0] is 0, so that offset 0, unset, is the empty text.
[[gnu::always_inline]] inline TextRef PoolText(uint16_t at)
{
    return TextRef{MenuPool + at + 1, MenuPool[at]};
}
