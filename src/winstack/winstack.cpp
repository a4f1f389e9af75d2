#include "winstack/winstack.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/video.h"
#include "system/heap.h"

TWindowRec* TopWindow;
uint16_t WindowCount;
uint8_t ShadowAttr;

static const uint8_t TitleMax = 60;

void WindowsInit()
{
    TopWindow = nullptr;
    WindowCount = 0;
    ShadowAttr = 8;
}

// Makes the console window the interior of the window's frame, one cell in on
// every side; the frame is the saved rectangle less the shadow margin.
static void UseInteriorOf(const TWindowRec* w)
{
    uint8_t margin = w->HasShadow ? 2 : 0;
    SetConsoleWindow(static_cast<uint8_t>(w->SaveLeft + margin), w->SaveTop, w->SaveRight,
                     static_cast<uint8_t>(w->SaveBottom - (w->HasShadow ? 1 : 0)));
    ++ConsoleWindow.Left;
    ++ConsoleWindow.Top;
    --ConsoleWindow.Right;
    --ConsoleWindow.Bottom;
}

static TWindowRec* PushWindow(uint8_t column, uint8_t row, uint8_t right, uint8_t bottom, bool hasShadow)
{
    TWindowRec* w = static_cast<TWindowRec*>(HeapAlloc(sizeof(TWindowRec)));
    ++WindowCount;
    w->OldColumn = CursorColumn();
    w->OldRow = CursorRow();
    w->OldAttr = ConsoleAttr;
    w->HasShadow = hasShadow;
    w->SaveLeft = hasShadow ? static_cast<uint8_t>(column - 2) : column;
    w->SaveTop = row;
    w->SaveRight = right;
    w->SaveBottom = hasShadow ? static_cast<uint8_t>(bottom + 1) : bottom;
    w->Below = TopWindow;
    w->SaveSize = static_cast<uint16_t>((w->SaveRight - w->SaveLeft + 1) * (w->SaveBottom - w->SaveTop + 1) * 2);
    w->SaveBuf = static_cast<uint8_t*>(HeapAlloc(w->SaveSize));
    SaveRect(w->SaveLeft, w->SaveTop, w->SaveRight, w->SaveBottom, w->SaveBuf);
    TopWindow = w;
    return w;
}

// The shadow is the frame moved 2 columns left and 1 row down, where the frame
// does not cover it: the saved rectangle's 2 left columns below the top row,
// and its bottom row from the frame's left column to 2 before its right one.
static void PaintShadow(const TWindowRec* w)
{
    for (uint8_t y = static_cast<uint8_t>(w->SaveTop + 1); y <= w->SaveBottom; ++y)
        PaintAttr(w->SaveLeft, y, ShadowAttr, 2);
    PaintAttr(static_cast<uint8_t>(w->SaveLeft + 2), w->SaveBottom, ShadowAttr,
              static_cast<uint16_t>(w->SaveRight - w->SaveLeft - 3));
}

__attribute__((noinline)) void OpenWindow(const TWindowLook& look, TextRef title)
{
    uint8_t column = look.Column, row = look.Row, fg = look.Fg, bg = look.Bg;
    TextRef shown = title;  // at most the first 60 characters show
    if (shown.Len > TitleMax)
        shown.Len = TitleMax;
    uint8_t right = static_cast<uint8_t>(column + look.RightMinusLeft);
    uint8_t bottom = static_cast<uint8_t>(row + look.BottomMinusTop);
    // The shadow lies two columns left of the frame and one row below it, so
    // it is drawn only where both fit on the screen.
    bool hasShadow = look.Shadow && column >= 3 && bottom <= 24;
    TWindowRec* w = PushWindow(column, row, right, bottom, hasShadow);
    DrawBox(column, row, right, bottom, fg, bg, look.Style);
    if (hasShadow)
        PaintShadow(w);
    CenterTitle(column, right, row, fg, bg, shown);
    UseInteriorOf(w);
    ConsoleAttr = MakeAttr(fg, bg);
    MoveCursor(1, 1);
}

void CloseWindow()
{
    TWindowRec* closed = TopWindow;
    if (closed == nullptr)
        return;
    RestoreRect(closed->SaveLeft, closed->SaveTop, closed->SaveRight, closed->SaveBottom, closed->SaveBuf);
    HeapFree(closed->SaveBuf, closed->SaveSize);
    TopWindow = closed->Below;
    uint8_t oldColumn = closed->OldColumn;
    uint8_t oldRow = closed->OldRow;
    uint8_t oldAttr = closed->OldAttr;
    HeapFree(closed, sizeof(TWindowRec));
    --WindowCount;
    if (WindowCount == 0)
        SetConsoleWindow(1, 1, 80, 25);
    else
        UseInteriorOf(TopWindow);
    ConsoleAttr = oldAttr;
    MoveCursor(oldColumn, oldRow);
}
