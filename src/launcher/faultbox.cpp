// The menu file's faults in one message box: a line a fault, naming the file
// and the line, that scrolls with the arrows, PgUp, PgDn, Home and End while
// the box's OK button waits.
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "launcher/menufile.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "winstack/winstack.h"

// Texts one after another, each after a length byte, from a literal of
// lines: one table walked by a loop instead of a pointer and a length a text.
template <size_t N>
consteval size_t CodePoints(const Utf8Literal<N>& s)
{
    size_t count = 0;
    for (size_t at = 0; at < N - 1; ++count)
        NextCodePoint(s, at);
    return count;
}

template <size_t L>
struct TextList {
    uint8_t Bytes[L];  // a length byte, then the text's MIK bytes, for each line
    uint8_t Count;     // lines
};

template <Utf8Literal S>
consteval TextList<CodePoints(S)> ListOfLines()
{
    TextList<CodePoints(S)> out{};
    size_t at = 0, lenAt = 0, put = 1;
    while (at < sizeof S.Bytes - 1) {
        // Assigned, not initialised: clang 14 takes a consteval call that
        // initialises a variable for an expression of its own, and refuses
        // it for moving `at`.
        uint32_t cp = 0;
        cp = NextCodePoint(S, at);
        if (cp != '\n') {
            out.Bytes[put++] = MikByteOf(cp);
            continue;
        }
        out.Bytes[lenAt] = static_cast<uint8_t>(put - lenAt - 1);
        ++out.Count;
        if (at < sizeof S.Bytes - 1)
            lenAt = put++;
    }
    return out;
}

// What each fault says, a line a fault in the order of MenuFaultKind; its
// detail, when it has one, follows.
static constexpr auto FaultTexts = ListOfLines<
    "непознат ключ \n"  // FaultUnknownKey
    "непознат раздел \n"  // FaultUnknownSection
    "извън раздел [game]: \n"  // FaultNoSection
    "редът няма \"=\": \n"  // FaultNoEquals
    "липсва \n"  // FaultMissing
    "повторен ключ \n"  // FaultRepeated
    "надписът е твърде дълъг за бутона: \n"  // FaultCaptionLong
    "твърде дълъг текст: \n"  // FaultTooLong
    "грешно число: \n"  // FaultBadNumber
    "нивата: празен обхват или над 99: \n"  // FaultLevels
    "командният ред е над 126 знака: \n"  // FaultTailLong
    "нивото иска %L в \n"  // FaultNoLevelMark
    "%L без \n"  // FaultMarkNoLevels
    "не е име за DOS: \n"  // FaultNotDosName
    "програма за Linux, под DOS не върви: \n"  // FaultNative
    "редът е над 160 байта\n"  // FaultLineLong
    "файлът е над 32767 байта\n"  // FaultFileLarge
    "над 50 игри: играта е отказана\n"  // FaultTooManyGames
    "над 20 избора в подменю: изборът е отказан\n"  // FaultTooManyChoices
    "менюто не се побира в паметта\n"  // FaultTooMany
    "байтове нито UTF-8, нито MIK\n"  // FaultBadBytes
    "шрифтът няма знака \n"  // FaultNoGlyph
    "файлът не може да се прочете\n"  // FaultUnreadable
    "редовете на note не са един след друг: \n"  // FaultNoteApart
    "прозорецът не е в екрана под заглавието: \n"  // FaultWindow
    >();
static_assert(FaultTexts.Count == FaultWindow + 1, "a text for every fault");

// The text of fault `kind`.
static TextRef FaultText(uint8_t kind)
{
    const uint8_t* t = FaultTexts.Bytes;
    for (; kind > 0; --kind)
        t += 1 + t[0];
    return TextRef{t + 1, t[0]};
}

// The box: columns 2-77 and rows 4-22; its interior 74 columns of 17 rows,
// the faults on rows 2-13, the marks for more above and below in the
// interior's column 73, OK on row 15.
const uint8_t FaultRows = 12;
const uint8_t FaultWidth = 70;
const uint8_t MarkColumn = 73;
static uint16_t FaultTop;     // the first fault shown
static uint16_t FaultLines;   // the faults kept, and a line for those that were not
static TextBuf<FaultWidth> FaultLine;

// One call with the text alone in place of Append's three arguments, at
// each of the line's pieces.
__attribute__((noinline)) static void AddToFaultLine(TextRef piece)
{
    Append(FaultLine, piece);
}

static void PutFaultLine(uint16_t index)
{
    FaultLine.Len = 0;
    if (index < MenuFaultCount) {
        const MenuFault& f = MenuFaults[index];
        AddToFaultLine(MenuFileShown);
        if (f.Line != 0) {
            AddToFaultLine(", ред "_mik);
            AppendNumber(FaultLine, f.Line);
        }
        AddToFaultLine(": "_mik);
        AddToFaultLine(FaultText(f.Kind));
        AddToFaultLine(f.Detail);
    } else if (index < FaultLines) {
        AddToFaultLine("... и още "_mik);
        AppendNumber(FaultLine, static_cast<uint16_t>(MenuFaultsFound - MenuFaultCount));
    }
    while (FaultLine.Len < FaultWidth)
        AddToFaultLine(" "_mik);
}

static void ShowFaultLines()
{
    uint8_t attr = ConsoleAttr;
    for (uint8_t i = 0; i < FaultRows; ++i) {
        PutFaultLine(static_cast<uint16_t>(FaultTop + i));
        MoveCursor(2, static_cast<uint8_t>(2 + i));
        ConsoleWrite(FaultLine);
    }
    MoveCursor(MarkColumn, 2);
    ConsoleWriteChar(FaultTop > 0 ? 0x1E : ' ');  // a triangle up: more above
    MoveCursor(MarkColumn, 1 + FaultRows);
    ConsoleWriteChar(FaultTop + FaultRows < FaultLines ? 0x1F : ' ');  // and down: more below
    ConsoleAttr = attr;
}

// The keys that scroll, besides the arrows: 256 + their scan codes.
const KeyCode HomeKey = 256 + 0x47, PageUpKey = 256 + 0x49, EndKey = 256 + 0x4F, PageDownKey = 256 + 0x51;

// Sees every key the box's menu reads; the scrolling keys move the lines.
static void FaultKeyFilter(KeyCode& key)
{
    uint16_t last = FaultLines > FaultRows ? static_cast<uint16_t>(FaultLines - FaultRows) : 0;
    uint16_t top = FaultTop;
    if (key == KeyUp && top > 0)
        --top;
    if (key == KeyDown && top < last)
        ++top;
    if (key == PageUpKey)
        top = top > FaultRows ? static_cast<uint16_t>(top - FaultRows) : 0;
    if (key == PageDownKey)
        top = top + FaultRows < last ? static_cast<uint16_t>(top + FaultRows) : last;
    if (key == HomeKey)
        top = 0;
    if (key == EndKey)
        top = last;
    if (top != FaultTop) {
        FaultTop = top;
        ConsoleAttr = MessageAttr - 1;
        ShowFaultLines();
    }
}

void ShowMenuFaults()
{
    if (MenuFaultsFound == 0)
        return;
    FaultTop = 0;
    FaultLines = MenuFaultsFound > MenuFaultCount ? MenuFaultCount + 1 : MenuFaultCount;
    TButtonMenu* menu = NewButtonMenu(1, 1);
    InsertButton(menu, NewButton("    OK    "_mik, " "_mik, 32, 15, OkButtonLook));
    OpenWindow(2, 4, 75, 18, MessageAttr, 0, Scheme.WindowShadows, DoubleFrame, " Грешки в менюто "_mik);
    --ConsoleAttr;  // white on red becomes yellow on red
    ShowFaultLines();
    KeyFilter = FaultKeyFilter;
    RunMenu(0, menu);
    KeyFilter = nullptr;
    KeyboardReset();
    DisposeButtonMenu(menu);
    CloseWindow();
}
