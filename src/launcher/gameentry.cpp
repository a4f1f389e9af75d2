// The one entry that runs any game of the games table (menufile.h): a game or
// choice that names its own file tests it when chosen, then opens its submenu
// or asks for its level, shows its note, and runs its program with the tail
// that its row says, the level's number put in.
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "launcher/menufile.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/video.h"
#include "system/pc.h"
#include "winstack/winstack.h"

const uint8_t QuitCaptionWidth = 28;  // the Quit a submenu has unless its row says another

// The submenus open on the way to the choice being run, outermost first;
// released, innermost first, before the game runs.
static TButtonMenu* OpenMenus[3];
static uint8_t OpenMenuCount;

// The texts are read in place in the pool by their offsets (PoolText), which
// stay in registers: a TextRef returned from a call is a copy on the stack,
// and one such copy makes the compiler realign the caller's frame.

// A title made from a caption where the row gives none: the caption without
// its padding, a space at both ends.
static TextBuf<32> MadeTitle;

// The title at `at` in the pool, or one made from the node's caption; as its
// length byte followed by its characters.
static const uint8_t* TitleOr(uint16_t at, uint8_t node)
{
    if (MenuPool[at] != 0)
        return MenuPool + at;
    // Every node has a caption.
    const uint8_t* caption = MenuPool + MenuNodes[node].Texts[CaptionText];
    uint8_t from = 1, to = static_cast<uint8_t>(caption[0] + 1);
    while (from < to && caption[from] == ' ')
        ++from;
    while (to > from && caption[to - 1] == ' ')
        --to;
    MadeTitle.Chars[0] = ' ';
    MadeTitle.Len = 1;
    Append(MadeTitle, TextRef{caption + from, static_cast<uint8_t>(to - from)});
    Append(MadeTitle, " "_mik);
    return &MadeTitle.Len;
}

[[gnu::always_inline]] static inline TextRef Counted(const uint8_t* text)
{
    return TextRef{text + 1, text[0]};
}

// A window of the colour scheme at `rect` (column, row, right - left,
// bottom - top) in `frame`, with the title that TitleOr gave. One call for
// the submenus and the notes: OpenWindow's nine arguments are pushed.
__attribute__((noinline)) static void OpenTitled(const uint8_t* rect, uint8_t frame, const uint8_t* title)
{
    OpenWindow(rect[0], rect[1], rect[2], rect[3], 15, Scheme.WindowBack, Scheme.WindowShadows, frame, Counted(title));
}

// A submenu's window and button places: its row's (the built-in games'), or
// laid out by LayOutSubmenu for its count and widest caption, scrolling when
// more choices than it shows.
static void PlaceOf(uint8_t n, TMenuLayout& place)
{
    const MenuNode& node = MenuNodes[n];
    if (node.Window[2] != 0) {
        static_assert(sizeof node.Window == offsetof(TMenuLayout, Shown), "the row's window is a layout's first bytes");
        __builtin_memcpy(&place, node.Window, sizeof node.Window);
        place.Shown = node.Children;
        return;
    }
    uint8_t widest = MenuPool[node.Texts[QuitText]];
    if (widest == 0)
        widest = QuitCaptionWidth;
    for (uint8_t i = 0; i < node.Children; ++i) {
        uint8_t len = MenuPool[MenuNodes[ChoiceNode(n, i)].Texts[CaptionText]];
        if (len > widest)
            widest = len;
    }
    LayOutSubmenu(node.Children, widest, place);
}

static TButtonMenu* BuildSubmenu(uint8_t n, const TMenuLayout& place)
{
    const MenuNode& node = MenuNodes[n];
    TButtonMenu* menu = NewButtonMenu(static_cast<int16_t>(node.Children + 1), 1);
    for (uint8_t i = 0; i < node.Children; ++i) {
        const MenuNode& choice = MenuNodes[ChoiceNode(n, i)];
        uint8_t row = choice.Row != 0 ? choice.Row : ListRow(i);
        InsertButton(menu, NewSchemeButton(PoolText(choice.Texts[CaptionText]), place.ButtonColumn, row));
    }
    TextRef quit = PoolText(node.Texts[QuitText]);
    InsertButton(menu, NewSchemeButton(quit.Len != 0 ? quit : "            Quit            "_mik,
                                       place.ButtonColumn, place.QuitRow));
    if (node.Window[2] == 0) {  // laid out: more choices than it shows scroll
        menu->ScrollCount = node.Children;
        menu->ShownCount = place.Shown;
    }
    return menu;
}

// One round of a submenu loop: the window opens with `choice` current and
// closes again; `choice` becomes the button chosen. False after Esc or Quit.
static bool ChooseFrom(uint8_t n, const TMenuLayout& place, TButtonMenu* menu, uint8_t& choice)
{
    OpenTitled(&place.Column, DoubleFrame, TitleOr(MenuNodes[n].Texts[MenuTitleText], n));
    RunMenu(choice, menu);
    CloseWindow();
    choice = menu->Selected;
    return !menu->Cancelled && choice != MenuNodes[n].Children;
}

// The note of a game before it starts: its lines from the window's second
// row, each in yellow up to a "|" and in white after it; any key goes on.
static void ShowNote(uint8_t n)
{
    const MenuNode& node = MenuNodes[n];
    // Column, row, right - left, bottom - top: the row's, or centred.
    uint8_t w[4];
    __builtin_memcpy(w, node.NoteWindow, sizeof w);
    uint16_t at = node.NoteFirst;
    if (w[2] == 0) {
        uint8_t longest = 0;
        for (uint8_t i = 0; i < node.NoteLines; ++i, at = static_cast<uint16_t>(at + 1 + MenuPool[at]))
            if (MenuPool[at] > longest)
                longest = MenuPool[at];
        w[2] = static_cast<uint8_t>(longest + 3);
        w[3] = static_cast<uint8_t>(node.NoteLines + 3);
        // Unsigned halves, which need no division: a note line is at most 76
        // characters, and the rows are halved only when fewer than 17.
        w[0] = static_cast<uint8_t>(static_cast<uint8_t>(80 - w[2]) >> 1);
        w[1] = static_cast<uint8_t>(w[3] < 17 ? static_cast<uint8_t>(25 - w[3]) >> 1 : 4);
    }
    OpenTitled(w, SingleFrame, TitleOr(node.Texts[NoteTitleText], n));
    ConsoleNewLine();
    at = node.NoteFirst;
    for (uint8_t i = 0; i < node.NoteLines; ++i, at = static_cast<uint16_t>(at + 1 + MenuPool[at])) {
        // A character at a time, yellow (14) up to the first "|", which is
        // not shown and makes the rest white (15): bit 0 of the attribute also
        // says that the bar has been passed.
        ConsoleAttr = MakeAttr(14, Scheme.WindowBack);
        for (uint8_t c = 1; c <= MenuPool[at]; ++c) {
            uint8_t ch = MenuPool[at + c];
            if (ch == '|' && (ConsoleAttr & 1) == 0)
                ++ConsoleAttr;
            else
                ConsolePut(ch);
        }
        ConsoleNewLine();  // which shows the cursor where the line ended
    }
    WaitAnyKey();
    CloseWindow();
}

// The command tail being built: the row's tail with %L the level's number.
static TextBuf<MaxTailBytes> Tail;

static void BuildTail(TextRef tail, uint16_t number)
{
    Tail.Len = 0;
    for (uint8_t i = 0; i < tail.Len; ++i) {
        if (tail.Chars[i] == '%' && i + 1 < tail.Len) {
            ++i;
            if (tail.Chars[i] == 'L') {
                AppendNumber(Tail, number);
                continue;
            }
        }
        if (Tail.Len < MaxTailBytes)  // what does not fit is dropped, as Append drops it
            Tail.Chars[Tail.Len++] = tail.Chars[i];
    }
}

// Runs the choice `n` at `level`: the submenus released, the note, the game.
[[noreturn]] static void Start(uint8_t n, uint8_t level)
{
    const MenuNode& levels = MenuNodes[LevelsFrom(n)];
    BuildTail(PoolText(InheritedAt(n, TailText)), static_cast<uint16_t>(FirstNumber(n) + level - levels.MinLevel));
    while (OpenMenuCount > 0)
        DisposeButtonMenu(OpenMenus[--OpenMenuCount]);
    uint8_t note = NoteFrom(n);
    if (MenuNodes[note].NoteLines != 0)
        ShowNote(note);
    const MenuNode& program = MenuNodes[ProgramFrom(n)];
    if (program.Native)
        ExecNativeNext();
    RunGame(PoolText(program.Texts[ProgramText]), Tail);
}

// The choice to run and its level, once Choose has them.
static uint8_t ChosenNode, ChosenLevel;

// A game or choice chosen: false when the user backs out of it or its file
// is missing; true with ChosenNode and ChosenLevel set when a game is to run,
// its submenus still open. The game runs from the main loop's depth, so that
// little of the stack stays in memory while it runs.
static bool Choose(uint8_t n);

// A choice without a submenu: its level dialog, where it has one. Kept out
// of Choose, whose frame is on the stack once for every submenu open.
__attribute__((noinline)) static bool ChooseLevel(uint8_t n)
{
    const MenuNode& levels = MenuNodes[LevelsFrom(n)];
    ChosenNode = n;
    ChosenLevel = levels.MinLevel;
    return levels.MaxLevel == 0 ||
           AskLevel(levels.MinLevel, levels.MaxLevel, ChosenLevel, Counted(TitleOr(InheritedAt(n, TitleText), n)));
}

static bool Choose(uint8_t n)
{
    const MenuNode& node = MenuNodes[n];
    if (node.Tests) {
        uint16_t tested = node.Texts[TestedText];
        if (!GameFileExists(PoolText(tested != 0 ? tested : node.Texts[ProgramText])))
            return false;
    }
    if (node.Children == 0)
        return ChooseLevel(n);
    TMenuLayout place;
    PlaceOf(n, place);
    TButtonMenu* menu = BuildSubmenu(n, place);
    OpenMenus[OpenMenuCount++] = menu;
    uint8_t choice = 0;
    while (ChooseFrom(n, place, menu, choice))
        if (Choose(ChoiceNode(n, choice)))
            return true;
    --OpenMenuCount;
    DisposeButtonMenu(menu);
    return false;
}

void GameEntry(uint8_t index)
{
    OpenMenuCount = 0;  // from the main menu, where none is open
    if (Choose(GameNode(index)))
        Start(ChosenNode, ChosenLevel);
}
