#include "menus/menus.h"
#include "screen/console.h"
#include "system/heap.h"
#include "system/runtime.h"

static const uint8_t RightShadow = 0xDC;  // lower half block, right of the caption
static const uint8_t BelowShadow = 0xDF;  // upper half block, the row under it
static const uint8_t FirstMark = 0x10;    // right-pointing triangle
static const uint8_t LastMark = 0x11;     // left-pointing triangle
static const uint8_t MoreAboveMark = 0x1E;  // up-pointing triangle
static const uint8_t MoreBelowMark = 0x1F;  // down-pointing triangle
static const uint16_t PressMs = 100;

// A text copy in a heap block of its length + 1 bytes; none for an empty text.
static uint8_t* CopyText(TextRef text)
{
    if (text.Len == 0)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(HeapAlloc(static_cast<uint16_t>(text.Len + 1)));
    block[0] = text.Len;
    for (uint8_t i = 0; i < text.Len; ++i)
        block[i + 1] = text.Chars[i];
    return block;
}

static void FreeText(uint8_t* block)
{
    if (block != nullptr)
        HeapFree(block, static_cast<uint16_t>(block[0] + 1));
}

// A missing block reads as the empty text.
static TextRef TextOf(const uint8_t* block)
{
    if (block == nullptr)
        return TextRef{nullptr, 0};
    return TextRef{block + 1, block[0]};
}

TButton::TButton(TextRef caption, TextRef hint, uint8_t column, uint8_t row, uint8_t normalAttr,
                 uint8_t shadeAttr, uint8_t hintAttr, uint8_t selectedAttr)
    : Caption(CopyText(caption)), Hint(CopyText(hint)), Column(column), Row(row), NormalAttr(normalAttr),
      ShadeAttr(shadeAttr), SelectedAttr(selectedAttr), HintAttr(hintAttr)
{
}

TButton::~TButton()
{
    FreeText(Caption);
    FreeText(Hint);
}

void* TButton::operator new(decltype(sizeof 0) bytes)
{
    return HeapAlloc(static_cast<uint16_t>(bytes));
}

void TButton::operator delete(void* block, decltype(sizeof 0) bytes)
{
    HeapFree(block, static_cast<uint16_t>(bytes));
}

__attribute__((noinline)) TButton* NewButton(TextRef caption, TextRef hint, uint8_t column, uint8_t row,
                                             const TButtonLook& look)
{
    return new TButton(caption, hint, column, row, look.NormalAttr, look.ShadeAttr, look.HintAttr, look.SelectedAttr);
}

// --- the list ---------------------------------------------------------------

// Bytes of an array of `slots` button references. Where references are wider
// than 4 bytes the largest arrays pass 64 KB; they are asked for as 0FFFFh
// bytes, more than the heap has, so they end in run-time error 203 as well
// instead of wrapping round to a small block.
static uint16_t SlotBytes(int16_t slots)
{
    uint32_t bytes = static_cast<uint32_t>(slots) * sizeof(TButton*);
    return bytes > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(bytes);
}

TButtonMenu* NewButtonMenu(int16_t capacity, int16_t growthStep)
{
    TButtonMenu* menu = new (HeapSlot{HeapAlloc(sizeof(TButtonMenu))}) TButtonMenu{};
    menu->GrowthStep = growthStep;
    SetCapacity(menu, capacity);
    return menu;
}

void SetCapacity(TButtonMenu* menu, int16_t capacity)
{
    if (capacity < menu->ButtonCount)
        capacity = menu->ButtonCount;
    if (capacity > MaxButtonSlots)
        capacity = MaxButtonSlots;
    if (capacity == menu->Capacity)
        return;
    TButton** slots = static_cast<TButton**>(HeapAlloc(SlotBytes(capacity)));
    for (int16_t i = 0; i < capacity; ++i)
        slots[i] = i < menu->ButtonCount ? menu->Buttons[i] : nullptr;
    HeapFree(menu->Buttons, SlotBytes(menu->Capacity));
    menu->Buttons = slots;
    menu->Capacity = capacity;
}

void InsertButton(TButtonMenu* menu, TButton* button)
{
    if (menu->ButtonCount == menu->Capacity)
        SetCapacity(menu, static_cast<int16_t>(menu->ButtonCount + menu->GrowthStep));
    if (menu->ButtonCount == menu->Capacity)
        RunError(214);
    menu->Buttons[menu->ButtonCount++] = button;
}

TButton* ButtonAt(const TButtonMenu* menu, int16_t index)
{
    if (index < 0 || index >= menu->ButtonCount)
        RunError(213);
    return menu->Buttons[index];
}

void DisposeButtonMenu(TButtonMenu* menu)
{
    for (int16_t i = 0; i < menu->ButtonCount; ++i)
        delete menu->Buttons[i];
    menu->ButtonCount = 0;
    SetCapacity(menu, 0);
    HeapFree(menu, sizeof(TButtonMenu));
}

// --- drawing ------------------------------------------------------------------

static uint8_t CaptionLength(const TButton* button)
{
    return TextOf(button->Caption).Len;
}


// Writes into the stored caption's first and last places; on a one-character
// caption both are the same place and `last` wins.
static void SetEnds(TButton* button, uint8_t first, uint8_t last)
{
    uint8_t length = CaptionLength(button);
    if (length == 0)
        return;
    button->Caption[1] = first;
    button->Caption[length] = last;
}

// The shadow row under the caption, shifted one column right.
static void WriteBelowShadow(const TButton* button, uint8_t ch)
{
    MoveCursor(static_cast<uint8_t>(button->Column + 1), static_cast<uint8_t>(button->Row + 1));
    ConsoleWriteRepeated(ch, CaptionLength(button));
}

// The caption at the button's place in `attr`.
static void WriteCaptionAt(const TButton* button, uint8_t column, uint8_t attr)
{
    MoveCursor(column, button->Row);
    ConsoleAttr = attr;
    ConsoleWrite(TextOf(button->Caption));
}

// The half-block shadow right of the caption, where the cursor is, and the row under it.
static void WriteShadow(const TButton* button)
{
    ConsoleAttr = button->ShadeAttr;
    ConsoleWriteChar(RightShadow);
    WriteBelowShadow(button, BelowShadow);
}

void DrawButton(const TButton* button)
{
    WriteCaptionAt(button, button->Column, button->NormalAttr);
    WriteShadow(button);
    TextRef hint = TextOf(button->Hint);
    if (!SameText(hint, " "_mik)) {
        ConsoleAttr = button->HintAttr;
        MoveCursor(static_cast<uint8_t>(button->Column + CaptionLength(button) + 4), button->Row);
        ConsoleWrite(hint);
    }
}

// Blanks the places of a scrolling menu and the rows of its marks, the whole
// console window wide, when `blank`, and puts a mark where more buttons lie
// above or below. A blank row wraps the cursor onto the next, which is why
// the row below the lower mark's must be in the window too.
static void DrawScrollArea(const TButtonMenu* menu, bool blank)
{
    const TButton* first = menu->Buttons[menu->FirstShown];
    uint8_t above = static_cast<uint8_t>(first->Row - 1);
    uint8_t below = static_cast<uint8_t>(above + 2 * menu->ShownCount + 1);
    for (uint8_t row = above; blank && row <= below; ++row) {
        MoveCursor(1, row);
        ConsoleWriteRepeated(' ', static_cast<uint8_t>(ConsoleWindow.Right - ConsoleWindow.Left + 1));
    }
    uint8_t markColumn = static_cast<uint8_t>(first->Column + CaptionLength(first) / 2);
    if (menu->FirstShown > 0) {
        MoveCursor(markColumn, above);
        ConsoleWriteChar(MoreAboveMark);
    }
    if (menu->FirstShown + menu->ShownCount < menu->ScrollCount) {
        MoveCursor(markColumn, below);
        ConsoleWriteChar(MoreBelowMark);
    }
}

void DrawMenu(const TButtonMenu* menu, bool blank)
{
    if (Scrolls(menu))
        DrawScrollArea(menu, blank);
    for (int16_t i = 0; i < menu->ButtonCount; ++i) {
        // Out of the view: a place from ShownCount on, or before the first.
        if (i < menu->ScrollCount && static_cast<uint16_t>(i - menu->FirstShown) >= menu->ShownCount)
            continue;
        DrawButton(ButtonAt(menu, i));
    }
}

void HighlightButton(bool on, TButtonMenu* menu)
{
    TButton* button = ButtonAt(menu, menu->Selected);
    if (on)
        SetEnds(button, FirstMark, LastMark);
    WriteCaptionAt(button, button->Column, on ? button->SelectedAttr : button->NormalAttr);
    SetEnds(button, ' ', ' ');
}

void PressButton(TButtonMenu* menu)
{
    TButton* button = ButtonAt(menu, menu->Selected);
    uint8_t column = button->Column;
    // Pushed: the caption moves one column right over its right-hand shadow,
    // and blanks show the window background where it and its shadow row were.
    MoveCursor(column, button->Row);
    ConsoleAttr = button->ShadeAttr;
    ConsoleWriteChar(' ');
    WriteBelowShadow(button, ' ');
    SetEnds(button, FirstMark, LastMark);
    WriteCaptionAt(button, static_cast<uint8_t>(column + 1), button->SelectedAttr);
    WaitMs(PressMs);
    // Back in place: the cell at column + L still holds the last mark until
    // the right-hand shadow goes over it.
    WriteCaptionAt(button, column, button->SelectedAttr);
    SetEnds(button, ' ', ' ');
    WriteShadow(button);
}
