// The menu file's parser: one table of keys, a line at a time, every fault
// told with its line and parsing going on after it. A game with a fault is
// left out whole; the others are kept.
#include "launcher/menufile.h"
#include "launcher/menuencoding.h"

MenuFault MenuFaults[MaxFaults];
uint8_t MenuFaultCount;
uint16_t MenuFaultsFound;

static uint16_t LineNumber;     // of the line being parsed
static bool NativeRuns;         // the platform runs programs of its own
static uint8_t Encoding;        // of the file, once a line with a byte over 7Fh has told it

// The game being read: its first node and the pool's use before it, so that
// a game with a fault can be taken back whole.
static uint8_t GameStart;
static uint16_t GamePoolStart;
static bool InGame, GameBad;
// The node each depth's last section made (0 game, 1 choice, 2 subchoice);
// NoParent where that section was refused and its keys are skipped.
static uint8_t Current[3];
static uint8_t Depth;
static uint16_t LastNoteLine;   // the line of the last note line read
// The line being put together from the bytes as they come.
static uint8_t Line[MaxLineBytes];
static uint8_t LineLen;
static bool LineTooLong;
static bool AtEnd;  // Ctrl-Z, DOS's old end of a text file, was read

// --- texts --------------------------------------------------------------

static bool IsSpace(uint8_t c)
{
    return c == ' ' || c == '\t';
}

static uint8_t LowerAscii(uint8_t c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

// MenuWords one after another, each after its length byte, made while
// compiling: the parser walks them with one pointer.
static constexpr size_t WordListBytes()
{
    size_t bytes = 0;
    for (const char* word : MenuWords)
        for (bytes += 1; *word != 0; ++word)
            ++bytes;
    return bytes;
}
struct WordList {
    uint8_t Bytes[WordListBytes()];
};
static constexpr WordList MakeWordList()
{
    WordList list{};
    size_t at = 0;
    for (const char* word : MenuWords) {
        size_t lenAt = at++;
        for (; *word != 0; ++word)
            list.Bytes[at++] = static_cast<uint8_t>(*word);
        list.Bytes[lenAt] = static_cast<uint8_t>(at - lenAt - 1);
    }
    return list;
}
static constexpr WordList Words = MakeWordList();

// Word `w` of MenuWords: its length byte.
static const uint8_t* WordAt(uint8_t w)
{
    const uint8_t* at = Words.Bytes;
    for (; w > 0; --w)
        at += 1 + at[0];
    return at;
}

// Word `w` of MenuWords as a text.
static TextRef Word(uint8_t w)
{
    const uint8_t* at = WordAt(w);
    return TextRef{at + 1, at[0]};
}

// Which of the words from..to-1 of MenuWords `text` is, apart from case; `to` for none.
static uint8_t WhichWord(TextRef text, uint8_t from, uint8_t to)
{
    for (const uint8_t* word = WordAt(from); from < to; ++from, word += 1 + word[0]) {
        if (text.Len != word[0])
            continue;
        uint8_t i = 0;
        while (i < text.Len && LowerAscii(text.Chars[i]) == word[1 + i])
            ++i;
        if (i == text.Len)
            break;
    }
    return from;
}

static TextRef Trimmed(TextRef t)
{
    while (t.Len > 0 && IsSpace(t.Chars[0])) {
        ++t.Chars;
        --t.Len;
    }
    while (t.Len > 0 && IsSpace(t.Chars[t.Len - 1]))
        --t.Len;
    return t;
}


// --- faults -------------------------------------------------------------

static void FaultAt(uint16_t line, MenuFaultKind kind, TextRef detail)
{
    ++MenuFaultsFound;
    if (InGame)
        GameBad = true;
    if (MenuFaultCount == MaxFaults)
        return;
    MenuFault& f = MenuFaults[MenuFaultCount++];
    f.Line = line;
    f.Kind = kind;
    f.Detail.Len = 0;
    Append(f.Detail, detail);
}

static void Fault(MenuFaultKind kind, TextRef detail = TextRef{nullptr, 0})
{
    FaultAt(LineNumber, kind, detail);
}

void MenuFileFault(MenuFaultKind kind)
{
    Fault(kind);
}

// Puts a text into the pool; 0 when it does not fit (a fault).
static uint16_t AddText(TextRef text)
{
    if (MenuPoolUsed + 1 + text.Len > MenuPoolBytes) {
        Fault(FaultTooMany);
        return 0;
    }
    uint16_t at = MenuPoolUsed;
    MenuPool[at] = text.Len;
    __builtin_memcpy(MenuPool + at + 1, text.Chars, text.Len);
    MenuPoolUsed = static_cast<uint16_t>(MenuPoolUsed + 1 + text.Len);
    return at;
}

// --- values -------------------------------------------------------------

// Reads a decimal number of 0 to 255 from `at`, skipping spaces before it.
static bool ReadNumber(TextRef& at, uint8_t& value)
{
    at = Trimmed(at);
    uint16_t v = 0;
    uint8_t digits = 0;
    while (at.Len > 0 && at.Chars[0] >= '0' && at.Chars[0] <= '9') {
        v = static_cast<uint16_t>(v * 10 + (at.Chars[0] - '0'));
        if (v > 255)
            return false;
        ++at.Chars;
        --at.Len;
        ++digits;
    }
    value = static_cast<uint8_t>(v);
    return digits > 0 && (at.Len == 0 || IsSpace(at.Chars[0]));
}

// `count` numbers and nothing after them.
static bool ReadNumbers(TextRef value, uint8_t* into, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i)
        if (!ReadNumber(value, into[i]))
            return false;
    return Trimmed(value).Len == 0;
}

// A DOS file name: one to eight characters, a dot and up to three more.
static bool IsDosName(TextRef name)
{
    uint8_t part = 0, dots = 0;
    for (uint8_t i = 0; i < name.Len; ++i) {
        uint8_t c = name.Chars[i];
        if (c == '.') {
            if (dots++ > 0 || part == 0)
                return false;
            part = 0;
            continue;
        }
        bool ok = (c >= '0' && c <= '9') || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z') || c >= 0x80;
        for (const char* s = "!#$%&'()-@^_`{}~"; !ok && *s != 0; ++s)
            ok = c == static_cast<uint8_t>(*s);
        if (!ok || ++part > (dots ? 3 : 8))
            return false;
    }
    return name.Len > 0 && part > 0;
}

// --- the keys -----------------------------------------------------------

enum KeyKind : uint8_t { KeyText, KeyCaption, KeyProgram, KeyLinux, KeyTail, KeyLevels, KeyFirst, KeyWindow,
                         KeyNoteWindow, KeyRow, KeyNote };
const uint8_t InGameSection = 1, InChoice = 2, InSubchoice = 4, Anywhere = 7;

// A key's name is its word of MenuWords.
struct MenuKey {
    KeyKind Kind;
    uint8_t Field;    // the text a text key fills; where in MenuNode a number key's go
    uint8_t Longest;  // the longest text it takes; how many numbers a number key takes
    uint8_t Where;    // the sections it belongs to
};

// One row a key: what it fills, how long it may be and where it belongs.
static const MenuKey Keys[] = {
    {KeyCaption, CaptionText, 29, Anywhere},
    {KeyText, HintText, 34, InGameSection},
    {KeyProgram, TestedText, 79, Anywhere},
    {KeyProgram, ProgramText, 79, Anywhere},
    {KeyLinux, ProgramText, 79, Anywhere},
    {KeyTail, TailText, MaxTailBytes, Anywhere},
    {KeyLevels, offsetof(MenuNode, MinLevel), 2, Anywhere},  // MinLevel, MaxLevel
    {KeyFirst, offsetof(MenuNode, First), 1, Anywhere},
    {KeyText, TitleText, 48, Anywhere},
    {KeyText, MenuTitleText, 37, InGameSection | InChoice},
    {KeyWindow, offsetof(MenuNode, Window), 6, InGameSection | InChoice},
    {KeyText, QuitText, 29, InGameSection | InChoice},
    {KeyRow, offsetof(MenuNode, Row), 1, InChoice | InSubchoice},
    {KeyNote, 0, 76, Anywhere},
    {KeyText, NoteTitleText, 76, Anywhere},
    {KeyNoteWindow, offsetof(MenuNode, NoteWindow), 4, Anywhere},
};
static_assert(sizeof Keys / sizeof Keys[0] == MenuKeyCount, "a row for every key of MenuWords");

// A window of the launcher: on the screen, below the title window (rows 1-3).
static bool WindowFits(const uint8_t* w)
{
    return w[0] >= 1 && w[2] >= 2 && w[0] + w[2] <= 80 && w[1] >= 4 && w[3] >= 2 && w[1] + w[3] <= 24;
}

static void SetKey(MenuNode& node, uint8_t k, TextRef value, bool quoted)
{
    const MenuKey& key = Keys[k];
    TextRef name = Word(k);
    bool numbers = key.Kind >= KeyLevels && key.Kind <= KeyRow;
    if (!numbers && value.Len > key.Longest) {
        Fault(key.Kind == KeyCaption ? FaultCaptionLong : key.Kind == KeyTail ? FaultTailLong : FaultTooLong,
              name);
        return;
    }
    switch (key.Kind) {
    case KeyCaption: {
        // A caption in quotes is kept as written; else it is centred on a
        // main-menu button's width, a space at both ends for the highlight marks.
        if (!quoted && value.Len > MainCaptionWidth - 2) {
            Fault(FaultCaptionLong, name);
            return;
        }
        TextBuf<MainCaptionWidth> padded;
        if (!quoted) {
            uint8_t left = static_cast<uint8_t>((MainCaptionWidth - value.Len) / 2);
            for (uint8_t i = 0; i < MainCaptionWidth; ++i)
                padded.Chars[i] = i >= left && i < left + value.Len ? value.Chars[i - left] : ' ';
            padded.Len = MainCaptionWidth;
            value = padded;
        }
        node.Texts[CaptionText] = AddText(value);
        return;
    }
    case KeyLinux:
        if (!NativeRuns) {
            Fault(FaultNative, value);
            return;
        }
        node.Native = true;
        [[fallthrough]];
    case KeyProgram:
        if (value.Len == 0) {
            Fault(FaultMissing, name);
            return;
        }
        if (key.Kind == KeyProgram && !NativeRuns && !IsDosName(value)) {
            Fault(FaultNotDosName, value);
            return;
        }
        // A Linux program is found by the platform when it runs, perhaps on
        // its PATH, so it is not tested in the games folder; `test` may name
        // a file there that the game needs.
        node.Tests = node.Tests || key.Kind == KeyProgram;
        node.Texts[key.Field] = AddText(value);
        return;
    case KeyText:
    case KeyTail:
        node.Texts[key.Field] = AddText(value);
        return;
    case KeyLevels:
    case KeyFirst:
    case KeyWindow:
    case KeyNoteWindow:
    case KeyRow: {
        // Numbers into the node's bytes the key's row names; a game with a
        // fault is not kept, so what a bad value leaves there is never read.
        uint8_t* into = reinterpret_cast<uint8_t*>(&node) + key.Field;
        if (!ReadNumbers(value, into, key.Longest) || (key.Kind == KeyRow && into[0] == 0))
            return Fault(FaultBadNumber, name);
        if (key.Kind == KeyLevels && (into[0] > into[1] || into[1] > 99))
            return Fault(FaultLevels, value);
        if ((key.Kind == KeyWindow || key.Kind == KeyNoteWindow) && !WindowFits(into))
            Fault(FaultWindow, name);
        return;
    }
    case KeyNote: {
        // The note's lines are one text each, one after another in the pool.
        bool first = node.NoteLines == 0;
        if (!first && LastNoteLine + 1 != LineNumber)
            return Fault(FaultNoteApart, name);
        uint16_t at = AddText(value);
        if (at == 0)
            return;
        if (first)
            node.NoteFirst = at;
        ++node.NoteLines;
        LastNoteLine = LineNumber;
        return;
    }
    }
}

// --- sections -----------------------------------------------------------

static bool HasLevelMark(TextRef tail)
{
    for (uint8_t i = 0; i + 1 < tail.Len; ++i) {
        if (tail.Chars[i] == '%' && tail.Chars[i + 1] == 'L')
            return true;
        if (tail.Chars[i] == '%')
            ++i;  // %% is a percent sign
    }
    return false;
}

// What a node needs once its game is read: a caption that fits its button,
// and for a choice that runs a program, the program and a tail that takes the
// level where there is one.
static void NodeFault(const MenuNode& node, MenuFaultKind kind, uint8_t word)
{
    FaultAt(node.Line, kind, Word(word));
}

static void CheckNode(uint8_t n)
{
    const MenuNode& node = MenuNodes[n];
    uint8_t caption = NodeText(node, CaptionText).Len;
    if (caption == 0)
        NodeFault(node, FaultMissing, 0);
    // A choice's button in a submenu window that its row places: within it.
    const uint8_t* window = node.Parent == NoParent ? nullptr : MenuNodes[node.Parent].Window;
    if (window != nullptr && window[2] != 0 ? caption + window[4] >= window[2] : caption > MainCaptionWidth)
        NodeFault(node, FaultCaptionLong, 0);
    if (node.Children != 0)
        return;
    if (MenuNodes[ProgramFrom(n)].Texts[ProgramText] == 0)
        NodeFault(node, FaultMissing, 3);
    bool levels = MenuNodes[LevelsFrom(n)].MaxLevel != 0;
    bool mark = HasLevelMark(InheritedText(n, TailText));
    if (levels && !mark)
        NodeFault(node, FaultNoLevelMark, 5);
    if (!levels && mark)
        NodeFault(node, FaultMarkNoLevels, 6);
}

// Checks the game being read and keeps it when sound, else takes it back.
static void EndGame()
{
    if (!InGame)
        return;
    // Every node is checked, so that all of a game's faults are told at once.
    for (uint8_t n = GameStart; n < NodeCount; ++n)
        CheckNode(n);
    if (GameBad) {
        NodeCount = GameStart;
        MenuPoolUsed = GamePoolStart;
        --MenuGameCount;
    }
    InGame = false;
}

// Current[d] of a section that was refused: its keys and its choices are
// skipped, the refusal told once.
const uint8_t Refused = 0xFE;

static void StartSection(TextRef name)
{
    uint8_t depth = static_cast<uint8_t>(WhichWord(name, MenuKeyCount, MenuKeyCount + 3) - MenuKeyCount);
    if (depth == 3)
        return Fault(FaultUnknownSection, name);
    Depth = depth;
    for (uint8_t d = depth; d < 3; ++d)
        Current[d] = NoParent;
    uint8_t parent = depth == 0 ? NoParent : Current[depth - 1];
    if (depth == 0) {
        EndGame();
        Current[0] = Refused;
        if (MenuGameCount == MaxGames)
            return Fault(FaultTooManyGames);
        if (NodeCount == MaxNodes)
            return Fault(FaultTooMany);
        InGame = true;
        GameBad = false;
        GameStart = NodeCount;
        GamePoolStart = MenuPoolUsed;
        ++MenuGameCount;
    } else {
        if (parent == NoParent)
            return Fault(FaultNoSection, name);
        Current[depth] = Refused;
        if (parent == Refused)
            return;
        if (MenuNodes[parent].Children == MaxChoices) {
            bool bad = GameBad;  // the choice is refused, its game kept
            Fault(FaultTooManyChoices);
            GameBad = bad;
            return;
        }
        if (NodeCount == MaxNodes)
            return Fault(FaultTooMany);
        ++MenuNodes[parent].Children;
    }
    uint8_t n = NodeCount++;
    MenuNode& node = MenuNodes[n];
    node = MenuNode{};
    node.Parent = parent;
    node.First = NoFirst;
    node.Line = LineNumber;
    Current[depth] = n;
}

void MenuParseStart(bool nativeRuns)
{
    NativeRuns = nativeRuns;
    NodeCount = 0;
    MenuGameCount = 0;
    MenuPoolUsed = 1;
    LineNumber = 0;
    MenuFaultCount = 0;
    MenuFaultsFound = 0;
    Encoding = EncodingUnknown;
    InGame = false;
    Depth = 0;
    Current[0] = Current[1] = Current[2] = NoParent;
    LastNoteLine = 0;
    LineLen = 0;
    LineTooLong = false;
    AtEnd = false;
}

void MenuParseLine(uint8_t* s, uint8_t len, bool tooLong)
{
    ++LineNumber;
    if (tooLong)
        return Fault(FaultLineLong);
    if (LineNumber == 1 && len >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
        s += 3;  // UTF-8's byte order mark
        len = static_cast<uint8_t>(len - 3);
        Encoding = EncodingUtf8;
    }
    TextBuf<16> glyph;
    glyph.Len = 0;
    uint8_t fault = LineToMik(s, len, Encoding, glyph);
    if (fault != NoMenuFault)
        return Fault(static_cast<MenuFaultKind>(fault), glyph);
    TextRef line = Trimmed(TextRef{s, len});
    if (line.Len == 0 || line.Chars[0] == ';')
        return;
    if (line.Chars[0] == '[') {
        uint8_t end = 1;
        while (end < line.Len && line.Chars[end] != ']')
            ++end;
        if (end == line.Len)
            return Fault(FaultUnknownSection, line);
        return StartSection(Trimmed(TextRef{line.Chars + 1, static_cast<uint8_t>(end - 1)}));
    }
    uint8_t eq = 0;
    while (eq < line.Len && line.Chars[eq] != '=')
        ++eq;
    if (eq == line.Len)
        return Fault(FaultNoEquals, line);
    TextRef name = Trimmed(TextRef{line.Chars, eq});
    TextRef value = Trimmed(TextRef{line.Chars + eq + 1, static_cast<uint8_t>(line.Len - eq - 1)});
    bool quoted = value.Len >= 1 && value.Chars[0] == '"';
    if (quoted) {
        // The text between the quotes, as it is; a comment may follow.
        uint8_t close = 1;
        while (close < value.Len && value.Chars[close] != '"')
            ++close;
        value = TextRef{value.Chars + 1, static_cast<uint8_t>(close - 1)};
    } else {
        // A comment starts with a ; after a space.
        for (uint8_t i = 1; i < value.Len; ++i)
            if (value.Chars[i] == ';' && IsSpace(value.Chars[i - 1]))
                value = Trimmed(TextRef{value.Chars, i});
    }
    uint8_t k = WhichWord(name, 0, MenuKeyCount);
    if (k == MenuKeyCount)
        return Fault(FaultUnknownKey, name);
    uint8_t n = Current[Depth];
    if (n == NoParent)
        return Fault(FaultNoSection, name);
    if (n == Refused)
        return;
    if ((Keys[k].Where & (1 << Depth)) == 0)
        return Fault(FaultUnknownKey, name);
    MenuNode& node = MenuNodes[n];
    uint16_t bit = static_cast<uint16_t>(1u << k);
    if ((node.Set & bit) != 0 && Keys[k].Kind != KeyNote)
        return Fault(FaultRepeated, name);
    bool program = Keys[k].Kind == KeyLinux || (Keys[k].Kind == KeyProgram && Keys[k].Field == ProgramText);
    if (program && node.Texts[ProgramText] != 0)  // run and linux name the same program
        return Fault(FaultRepeated, name);
    node.Set |= bit;
    SetKey(node, k, value, quoted);
}

static void EndLine()
{
    if (LineLen > 0 && Line[LineLen - 1] == '\r')
        --LineLen;
    MenuParseLine(Line, LineLen, LineTooLong);
    LineLen = 0;
    LineTooLong = false;
}

void MenuParseEnd()
{
    if (LineLen > 0 || LineTooLong)
        EndLine();
    EndGame();
}


// The common byte goes into the line; a line end, a Ctrl-Z or a byte past
// the longest line are the rare ones.
static inline void FeedByte(uint8_t c)
{
    if (c >= 0x20 && LineLen < MaxLineBytes && !AtEnd) {
        Line[LineLen++] = c;
        return;
    }
    if (AtEnd)
        return;
    if (c == '\n')
        EndLine();
    else if (c == 0x1A)
        AtEnd = true;
    else if (LineLen < MaxLineBytes)
        Line[LineLen++] = c;
    else
        LineTooLong = true;
}

void MenuParseBytes(const uint8_t* bytes, uint16_t len)
{
    // The line's length is kept in a register here: a store into Line could
    // be one into LineLen as far as the compiler knows, which would load it
    // again for every byte.
    uint8_t lineLen = LineLen;
    for (uint16_t i = 0; i < len && !AtEnd; ++i) {
        uint8_t c = bytes[i];
        if (c >= 0x20 && lineLen < MaxLineBytes) {
            Line[lineLen++] = c;
            continue;
        }
        LineLen = lineLen;
        FeedByte(c);
        lineLen = LineLen;
    }
    LineLen = lineLen;
}

static void FeedText(TextRef text)
{
    for (uint8_t i = 0; i < text.Len; ++i)
        FeedByte(text.Chars[i]);
}

// The word a control byte of the compacted text stands for (TokenOfWord
// backwards), or 0xFF.
static uint8_t WordOfToken(uint8_t c)
{
    if (c >= 0x0E && c <= 0x19)
        return static_cast<uint8_t>(c - 0x0E);
    if (c >= 0x1B && c <= 0x1F)
        return static_cast<uint8_t>(c - 0x1B + 12);
    return c == 0x08 ? MenuKeyCount : c == 0x0B ? MenuKeyCount + 1 : c == 0x0C ? MenuKeyCount + 2 : 0xFF;
}

void MenuParseBuiltIn()
{
    Encoding = EncodingMik;  // compacted in MIK
    for (uint16_t i = 0; i < BuiltInMenuBytes; ++i) {
        uint8_t c = BuiltInMenu[i];
        if (c >= 0x20 || c == '\n') {
            FeedByte(c);
        } else if (c <= 0x07) {
            for (uint8_t n = 0; n <= c; ++n)
                FeedByte(' ');
        } else {
            uint8_t w = WordOfToken(c);
            bool section = w >= MenuKeyCount;
            if (section)
                FeedByte('[');
            FeedText(Word(w));
            FeedByte(section ? ']' : '=');
        }
    }
}
