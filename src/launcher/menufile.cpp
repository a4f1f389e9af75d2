// The menu file's parser: one table of keys, a line at a time, every fault
// told with its line and parsing going on after it. A game with a fault is
// left out whole; the others are kept.
#include "launcher/menufile.h"
#include "launcher/menuencoding.h"

MenuFault MenuFaults[MaxFaults];
uint8_t MenuFaultCount;
uint16_t MenuFaultsFound;

// What the parser knows between lines, set to zeros at the start but for
// Current.
static struct {
    uint16_t LineNumber;    // of the line being parsed
    bool NativeRuns;        // the platform runs programs of its own
    uint8_t Encoding;       // of the file, once a line with a byte over 7Fh has told it
    // The game being read: its first node and the pool's use before it, so
    // that a game with a fault can be taken back whole.
    uint8_t GameStart;
    uint16_t GamePoolStart;
    bool InGame, GameBad;
    // The node each depth's last section made (0 game, 1 choice, 2
    // subchoice); NoParent before any, Refused where that section was refused
    // and its keys are skipped.
    uint8_t Current[3];
    uint8_t Depth;
    uint16_t LastNoteLine;  // the line of the last note line read
    uint8_t LineLen;        // of Line
    bool LineTooLong;       // more came than Line holds
    bool LineOdd;           // a byte of it is no printable ASCII
    bool AtEnd;             // Ctrl-Z, DOS's old end of a text file, was read
} P;
// A line that one piece of the file begins and a later one ends, put
// together here (a line within one piece is parsed where it is): room for
// the longest line and its CR.
static uint8_t Line[MaxLineBytes + 1];

// --- texts --------------------------------------------------------------

static bool IsSpace(uint8_t c)
{
    return c == ' ' || c == '\t';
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

// Where each word of MenuWords starts in Words, and the word of each value
// of WordHash (NoWord for none), made while compiling.
const uint8_t WordCount = sizeof MenuWords / sizeof MenuWords[0];
const uint8_t NoWord = 0xFF;

// Of a name's first and last letters and its length; `| 0x20` makes a
// letter small. The words of MenuWords all give different values.
static constexpr uint8_t WordHash(uint8_t first, uint8_t last, uint8_t len)
{
    return static_cast<uint8_t>((3 * ((first | 0x20) + len) + (last | 0x20)) & 31);
}

struct WordIndex {
    uint8_t Start[WordCount];
    uint8_t OfHash[32];
    bool Sound;  // every word small letters, no two of the same value
};
static constexpr WordIndex MakeWordIndex()
{
    WordIndex index{};
    index.Sound = true;
    for (uint8_t& w : index.OfHash)
        w = NoWord;
    size_t at = 0;
    for (uint8_t w = 0; w < WordCount; ++w) {
        index.Start[w] = static_cast<uint8_t>(at);
        uint8_t len = Words.Bytes[at];
        for (size_t i = 1; i <= len; ++i)
            if (Words.Bytes[at + i] < 'a' || Words.Bytes[at + i] > 'z')
                index.Sound = false;
        uint8_t& slot = index.OfHash[WordHash(Words.Bytes[at + 1], Words.Bytes[at + len], len)];
        if (slot != NoWord)
            index.Sound = false;
        slot = w;
        at += 1 + len;
    }
    return index;
}
static constexpr WordIndex Index = MakeWordIndex();
static_assert(Index.Sound, "the words of MenuWords are small letters and WordHash tells them apart");

// Word `w` of MenuWords as a text.
static TextRef Word(uint8_t w)
{
    const uint8_t* at = Words.Bytes + Index.Start[w];
    return TextRef{at + 1, at[0]};
}

// Which word of MenuWords `text` is, apart from case; NoWord for none. The
// words are small letters only, so that `| 0x20` compares a letter in either
// case with them and nothing else.
static uint8_t WhichWord(TextRef text)
{
    uint8_t len = text.Len;
    if (len == 0)
        return NoWord;
    uint8_t w = Index.OfHash[WordHash(text.Chars[0], text.Chars[len - 1], len)];
    if (w == NoWord)
        return NoWord;
    const uint8_t* word = Words.Bytes + Index.Start[w];
    if (word[0] != len)
        return NoWord;
    for (uint8_t i = 0; i < len; ++i)
        if ((text.Chars[i] | 0x20) != word[1 + i])
            return NoWord;
    return w;
}

// The first byte from `at` on that is no space, or `end`.
static uint8_t* SkipSpaces(uint8_t* at, uint8_t* end)
{
    while (at < end && IsSpace(*at))
        ++at;
    return at;
}

// `end` moved back over the spaces before it, no further than `start`.
static uint8_t* TrimEnd(uint8_t* start, uint8_t* end)
{
    while (end > start && IsSpace(end[-1]))
        --end;
    return end;
}

// The first `c` from `at` on, or `end`.
static uint8_t* Find(uint8_t* at, uint8_t* end, uint8_t c)
{
    while (at < end && *at != c)
        ++at;
    return at;
}

static TextRef Between(const uint8_t* start, const uint8_t* end)
{
    return TextRef{start, static_cast<uint8_t>(end - start)};
}


// --- faults -------------------------------------------------------------

static void FaultAt(uint16_t line, MenuFaultKind kind, TextRef detail)
{
    ++MenuFaultsFound;
    if (P.InGame)
        P.GameBad = true;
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
    FaultAt(P.LineNumber, kind, detail);
}

// A fault of the line that names its key or section (or the value, where
// it says so): one argument fewer at each of the many places that tell one.
static TextRef Named;
static void FaultNamed(MenuFaultKind kind)
{
    Fault(kind, Named);
}

void MenuFileFault(MenuFaultKind kind)
{
    Fault(kind);
}

// Makes room in the pool for a text of `len` characters, its length byte
// set: its offset, or 0 when it does not fit (a fault).
static uint16_t NewText(uint8_t len)
{
    uint16_t at = MenuPoolUsed;
    if (at + 1 + len > MenuPoolBytes) {
        Fault(FaultTooMany);
        return 0;
    }
    MenuPool[at] = len;
    MenuPoolUsed = static_cast<uint16_t>(at + 1 + len);
    return at;
}

// Puts a text into the pool; 0 when it does not fit (a fault).
__attribute__((noinline)) static uint16_t AddText(TextRef text)
{
    uint16_t at = NewText(text.Len);
    if (at != 0)
        __builtin_memcpy(MenuPool + at + 1, text.Chars, text.Len);
    return at;
}

// --- values -------------------------------------------------------------

// `count` numbers of 0 to 255 with spaces between them, and nothing else.
// Each number is stored as it is read, even when what follows it is wrong.
static bool ReadNumbers(TextRef value, uint8_t* into, uint8_t count)
{
    const uint8_t* at = value.Chars;
    const uint8_t* end = at + value.Len;
    for (;;) {
        while (at < end && IsSpace(*at))
            ++at;
        if (count-- == 0)
            return at == end;
        const uint8_t* digits = at;
        uint16_t v = 0;
        for (; at < end && static_cast<uint8_t>(*at - '0') < 10; ++at) {
            v = static_cast<uint16_t>(v * 10 + (*at - '0'));
            if (v > 255)
                return false;
        }
        *into++ = static_cast<uint8_t>(v);
        if (at == digits || (at < end && !IsSpace(*at)))
            return false;
    }
}

// The ASCII bytes a DOS file name may have, one bit each from 20h on.
struct NameBytes {
    uint8_t Bits[12];
};
static constexpr NameBytes MakeNameBytes()
{
    NameBytes bytes{};
    for (int c = 0x20; c < 0x80; ++c) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        for (const char* s = "!#$%&'()-@^_`{}~"; *s != 0; ++s)
            ok = ok || c == *s;
        if (ok)
            bytes.Bits[(c - 0x20) >> 3] |= static_cast<uint8_t>(1 << (c & 7));
    }
    return bytes;
}
static constexpr NameBytes DosNameBytes = MakeNameBytes();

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
        bool ok = c >= 0x80 || (c >= 0x20 && (DosNameBytes.Bits[(c - 0x20) >> 3] >> (c & 7) & 1) != 0);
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
static constexpr MenuKey Keys[] = {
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
// Only run and linux have ProgramText for their field, a number key's field
// being an offset past the texts.
static constexpr bool OnlyProgramsFillProgramText()
{
    for (const MenuKey& key : Keys)
        if (key.Field == ProgramText && key.Kind != KeyProgram && key.Kind != KeyLinux)
            return false;
    return true;
}
static_assert(OnlyProgramsFillProgramText(), "the program's text told by the field alone");

// A window of the launcher: on the screen, below the title window (rows 1-3).
static bool WindowFits(const uint8_t* w)
{
    return w[0] >= 1 && w[2] >= 2 && w[0] + w[2] <= 80 && w[1] >= 4 && w[3] >= 2 && w[1] + w[3] <= 24;
}

static void SetKey(MenuNode& node, uint8_t k, TextRef value, bool quoted)
{
    const MenuKey& key = Keys[k];
    Named = Word(k);  // as the format spells it
    bool numbers = key.Kind >= KeyLevels && key.Kind <= KeyRow;
    if (!numbers && value.Len > key.Longest) {
        FaultNamed(key.Kind == KeyCaption ? FaultCaptionLong : key.Kind == KeyTail ? FaultTailLong : FaultTooLong);
        // A tail too long is kept cut, so that the checks at the game's end
        // tell whether it has %L from what it says.
        if (key.Kind != KeyTail)
            return;
        value.Len = key.Longest;
    }
    switch (key.Kind) {
    case KeyCaption: {
        // A caption in quotes is kept as written; else it is centred on a
        // main-menu button's width, a space at both ends for the highlight marks.
        if (!quoted && value.Len > MainCaptionWidth - 2) {
            FaultNamed(FaultCaptionLong);
            return;
        }
        uint8_t width = quoted ? value.Len : MainCaptionWidth;
        uint16_t at = NewText(width);
        node.Texts[CaptionText] = at;
        if (at != 0) {
            uint8_t* chars = MenuPool + at + 1;
            __builtin_memset(chars, ' ', width);
            __builtin_memcpy(chars + (width - value.Len) / 2, value.Chars, value.Len);
        }
        return;
    }
    case KeyLinux:
        if (!P.NativeRuns) {
            Named = value;
            FaultNamed(FaultNative);
            return;
        }
        node.Native = true;
        [[fallthrough]];
    case KeyProgram:
        if (value.Len == 0) {
            FaultNamed(FaultMissing);
            return;
        }
        if (key.Kind == KeyProgram && !P.NativeRuns && !IsDosName(value)) {
            Named = value;
            FaultNamed(FaultNotDosName);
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
        // fault is not kept, and what a bad value leaves there is read only
        // by the checks at the game's end.
        uint8_t* into = reinterpret_cast<uint8_t*>(&node) + key.Field;
        // The last number set first: levels that are no numbers still leave
        // MaxLevel set, so that the checks at the game's end take the levels
        // as said and tell no fault of %L that follows from their refusal.
        into[key.Longest - 1] = 0xFF;
        if (!ReadNumbers(value, into, key.Longest) || (key.Kind == KeyRow && into[0] == 0))
            return FaultNamed(FaultBadNumber);
        if (key.Kind == KeyLevels && (into[0] > into[1] || into[1] > 99)) {
            Named = value;
            return FaultNamed(FaultLevels);
        }
        if ((key.Kind == KeyWindow || key.Kind == KeyNoteWindow) && !WindowFits(into))
            FaultNamed(FaultWindow);
        return;
    }
    case KeyNote: {
        // The note's lines are one text each, one after another in the pool.
        bool first = node.NoteLines == 0;
        if (!first && P.LastNoteLine + 1 != P.LineNumber)
            return FaultNamed(FaultNoteApart);
        uint16_t at = AddText(value);
        if (at == 0)
            return;
        if (first)
            node.NoteFirst = at;
        ++node.NoteLines;
        P.LastNoteLine = P.LineNumber;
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

// The bit of MenuNode::Set that the key `word` of MenuWords has; 0 for none.
static constexpr uint16_t KeyBit(const char* word)
{
    for (uint8_t k = 0; k < MenuKeyCount; ++k) {
        const char *a = MenuWords[k], *b = word;
        while (*a != 0 && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b)
            return static_cast<uint16_t>(1u << k);
    }
    return 0;
}
static constexpr uint16_t CaptionKey = KeyBit("caption"), ProgramKeys = KeyBit("run") | KeyBit("linux");
static_assert(CaptionKey != 0 && ProgramKeys != 0, "keys of MenuWords");

// The node that says one of `keys` (a bit each), itself or one above it; NoParent for none.
static uint8_t SaidBy(uint8_t n, uint16_t keys)
{
    while ((MenuNodes[n].Set & keys) == 0)
        if ((n = MenuNodes[n].Parent) == NoParent)
            break;
    return n;
}

// A key said with its value refused has had its fault; that the value is
// then missing is not told again.
static void CheckNode(uint8_t n)
{
    const MenuNode& node = MenuNodes[n];
    uint8_t caption = NodeText(node, CaptionText).Len;
    if (caption == 0 && (node.Texts[CaptionText] != 0 || (node.Set & CaptionKey) == 0))  // none, or said empty
        NodeFault(node, FaultMissing, 0);
    // A choice's button in a submenu window that its row places: within it.
    int room = MainCaptionWidth + 1;
    if (node.Parent != NoParent) {
        const uint8_t* window = MenuNodes[node.Parent].Window;
        if (window[2] != 0)
            room = window[2] - window[4];
    }
    if (caption >= room)
        NodeFault(node, FaultCaptionLong, 0);
    if (node.Children != 0)
        return;
    if (SaidBy(n, ProgramKeys) == NoParent)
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
    if (!P.InGame)
        return;
    // Every node is checked, so that all of a game's faults are told at once.
    for (uint8_t n = P.GameStart; n < NodeCount; ++n)
        CheckNode(n);
    if (P.GameBad) {
        NodeCount = P.GameStart;
        MenuPoolUsed = P.GamePoolStart;
        --MenuGameCount;
    }
    P.InGame = false;
}

// Current[d] of a section that was refused: its keys and its choices are
// skipped, the refusal told once.
const uint8_t Refused = 0xFE;

static void StartSection(TextRef name)
{
    Named = name;
    // 0 game, 1 choice, 2 subchoice; a key's word or none wraps past them.
    uint8_t depth = static_cast<uint8_t>(WhichWord(name) - MenuKeyCount);
    if (depth >= 3)
        return FaultNamed(FaultUnknownSection);
    P.Depth = depth;
    for (uint8_t d = depth; d < 3; ++d)
        P.Current[d] = NoParent;
    uint8_t parent = depth == 0 ? NoParent : P.Current[depth - 1];
    if (depth == 0) {
        EndGame();
        P.Current[0] = Refused;
        if (MenuGameCount == MaxGames)
            return Fault(FaultTooManyGames);
        P.InGame = true;
        P.GameBad = false;
        P.GameStart = NodeCount;
        P.GamePoolStart = MenuPoolUsed;
        ++MenuGameCount;
    } else {
        if (parent == NoParent)
            return FaultNamed(FaultNoSection);
        P.Current[depth] = Refused;
        if (parent == Refused)
            return;
        if (MenuNodes[parent].Children == MaxChoices) {
            bool bad = P.GameBad;  // the choice is refused, its game kept
            Fault(FaultTooManyChoices);
            P.GameBad = bad;
            return;
        }
        ++MenuNodes[parent].Children;
    }
    // No room for its node: the game, just begun or the choice's, is
    // taken back whole at its end.
    if (NodeCount == MaxNodes)
        return Fault(FaultTooMany);
    uint8_t n = NodeCount++;
    MenuNode& node = MenuNodes[n];
    node = MenuNode{};
    node.Parent = parent;
    node.First = NoFirst;
    node.Line = P.LineNumber;
    P.Current[depth] = n;
}

void MenuParseStart(bool nativeRuns)
{
    __builtin_memset(&P, 0, sizeof P);
    P.NativeRuns = nativeRuns;
    __builtin_memset(P.Current, NoParent, sizeof P.Current);
    MenuPool[0] = 0;  // the empty text that offset 0 gives
    NodeCount = 0;
    MenuGameCount = 0;
    MenuPoolUsed = 1;
    MenuFaultCount = 0;
    MenuFaultsFound = 0;
}

// A key's line from its first byte `at`, which is neither a space nor ';'
// nor '['; `end` is the line's end without its spaces.
static void KeyLine(uint8_t* at, uint8_t* end)
{
    uint8_t* eq = Find(at, end, '=');
    if (eq == end)
        return Fault(FaultNoEquals, Between(at, end));
    TextRef name = Between(at, TrimEnd(at, eq));
    Named = name;
    uint8_t k = WhichWord(name);
    if (k >= MenuKeyCount)
        return FaultNamed(FaultUnknownKey);
    uint8_t n = P.Current[P.Depth];
    if (n == NoParent)
        return FaultNamed(FaultNoSection);
    if (n == Refused)
        return;
    const MenuKey& key = Keys[k];
    if ((key.Where & (1 << P.Depth)) == 0)
        return FaultNamed(FaultUnknownKey);
    MenuNode& node = MenuNodes[n];
    uint16_t bit = static_cast<uint16_t>(1u << k);
    if ((node.Set & bit) != 0 && key.Kind != KeyNote)
        return FaultNamed(FaultRepeated);
    if (key.Field == ProgramText && node.Texts[ProgramText] != 0)  // run and linux name the same program
        return FaultNamed(FaultRepeated);
    node.Set |= bit;

    uint8_t* value = SkipSpaces(eq + 1, end);
    bool quoted = value < end && *value == '"';
    if (quoted) {
        // The text between the quotes, as it is; a comment may follow.
        ++value;
        end = Find(value, end, '"');
    } else {
        // A comment starts with a ; after a space.
        // (value + 1 is at most one past the line's end, its LF or its
        // buffer's end.)
        for (uint8_t* c = value; (c = Find(c + 1, end, ';')) < end;)
            if (IsSpace(c[-1])) {
                end = TrimEnd(value, c);
                break;
            }
    }
    SetKey(node, k, Between(value, end), quoted);
}

// A whole line as it came, its line end not included; `len` past
// MaxLineBytes + 1 is a line too long, whose bytes are not all there.
// `odd` when a byte of it may be no printable ASCII: only then is it
// checked and turned into MIK.
static void EndLine(uint8_t* s, uint16_t len16, bool odd)
{
    ++P.LineNumber;
    if (len16 != 0 && len16 <= MaxLineBytes + 1 && s[len16 - 1] == '\r')
        --len16;
    if (len16 > MaxLineBytes)
        return Fault(FaultLineLong);
    uint8_t len = static_cast<uint8_t>(len16);
    if (odd) {
        if (P.LineNumber == 1 && len >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
            s += 3;  // UTF-8's byte order mark
            len = static_cast<uint8_t>(len - 3);
            P.Encoding = EncodingUtf8;
        }
        TextBuf<16> glyph;
        glyph.Len = 0;
        uint8_t fault = LineToMik(s, len, P.Encoding, glyph);
        if (fault != NoMenuFault)
            return Fault(static_cast<MenuFaultKind>(fault), glyph);
    }
    uint8_t* end = s + len;
    uint8_t* at = SkipSpaces(s, end);
    if (at == end || *at == ';')
        return;
    end = TrimEnd(at, end);
    if (*at != '[')
        return KeyLine(at, end);
    uint8_t* close = Find(at + 1, end, ']');
    if (close == end)
        return Fault(FaultUnknownSection, Between(at, end));
    at = SkipSpaces(at + 1, close);
    StartSection(Between(at, TrimEnd(at, close)));
}

// Adds bytes to the line put together in Line; what does not fit makes it
// a line too long.
static void Carry(const uint8_t* bytes, uint16_t len, bool odd)
{
    P.LineOdd = P.LineOdd || odd;
    uint16_t room = static_cast<uint16_t>(sizeof Line - P.LineLen);
    if (len > room) {
        len = room;
        P.LineTooLong = true;
    }
    __builtin_memcpy(Line + P.LineLen, bytes, len);
    P.LineLen = static_cast<uint8_t>(P.LineLen + len);
}

static void EndCarriedLine()
{
    EndLine(Line, P.LineTooLong ? 0xFFFF : P.LineLen, P.LineOdd);
    P.LineLen = 0;
    P.LineTooLong = P.LineOdd = false;
}

void MenuParseEnd()
{
    if (P.LineLen > 0 || P.LineTooLong)
        EndCarriedLine();
    EndGame();
}

void MenuParseBytes(uint8_t* bytes, uint16_t len)
{
    uint8_t* end = bytes + len;
    while (bytes < end && !P.AtEnd) {
        // One pass over a line's bytes finds its end and whether any of
        // them is no printable ASCII; a CR before the LF is its line end.
        uint8_t* at = bytes;
        bool odd = false;
        for (; at < end; ++at) {
            uint8_t c = *at;
            if (static_cast<uint8_t>(c - 0x20) < 0x5F)
                continue;
            if (c == '\n' || c == 0x1A)
                break;
            if (c != '\r' || at + 1 == end || at[1] != '\n') {
                // The line is checked byte by byte later: only its end is
                // looked for now.
                odd = true;
                while (at < end && (*at > 0x1A || (*at != '\n' && *at != 0x1A)))
                    ++at;
                break;
            }
        }
        uint16_t n = static_cast<uint16_t>(at - bytes);
        if (at == end || *at == 0x1A) {
            // The line goes on in the next piece, or the text ends: it is
            // parsed then, or by MenuParseEnd.
            P.AtEnd = at != end;
            return Carry(bytes, n, odd);
        }
        if (P.LineLen > 0 || P.LineTooLong) {
            Carry(bytes, n, odd);
            EndCarriedLine();
        } else {
            EndLine(bytes, n, odd);
        }
        bytes = at + 1;
    }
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

static void PutByte(uint8_t c)
{
    Carry(&c, 1, true);
}

void MenuParseBuiltIn()
{
    P.Encoding = EncodingMik;  // compacted in MIK
    for (uint16_t i = 0; i < BuiltInMenuBytes; ++i) {
        uint8_t c = BuiltInMenu[i];
        if (c == '\n') {
            EndCarriedLine();
        } else if (c >= 0x20) {
            PutByte(c);
        } else if (c <= 0x07) {
            for (uint8_t n = 0; n <= c; ++n)
                PutByte(' ');
        } else {
            uint8_t w = WordOfToken(c);
            bool section = w >= MenuKeyCount;
            if (section)
                PutByte('[');
            TextRef word = Word(w);
            Carry(word.Chars, word.Len, true);
            PutByte(section ? ']' : '=');
        }
    }
}
