// Window stack: owns the open windows and the screen cells they cover. Opening
// saves the rectangle, the cursor and the console attribute, draws the framed
// box, shadow and title, and narrows the console to the interior; closing
// undoes it. Drawing itself is the screen's.
#pragma once
#include <stdint.h>
#include "system/text.h"

struct TWindowRec {
    TWindowRec* Below;  // the window underneath; null for the first
    uint8_t* SaveBuf;   // the saved rectangle, as SaveRect lays it out
    uint16_t SaveSize;  // bytes in SaveBuf: 2 per saved cell
    uint8_t SaveLeft;   // the saved rectangle, screen cells, inclusive
    uint8_t SaveTop;
    uint8_t SaveRight;
    uint8_t SaveBottom;
    uint8_t OldColumn;  // the console cursor and attribute when the window opened
    uint8_t OldRow;
    uint8_t OldAttr;
    bool HasShadow;     // the saved rectangle includes the shadow margin
};

extern TWindowRec* TopWindow;  // the window on top, null when none is open
extern uint16_t WindowCount;   // number of open windows
extern uint8_t ShadowAttr;     // attribute painted into shadow cells

void WindowsInit();
// Where a window opens and how it looks. The frame's top-left corner is
// (Column, Row), its bottom-right corner (Column + RightMinusLeft, Row +
// BottomMinusTop): the frame is one cell wider and taller than those two. Fg
// and Bg make the attribute of frame, fill, title and text (MakeAttr), so a
// whole attribute may come as Fg with Bg 0.
struct TWindowLook {
    uint8_t Column, Row, RightMinusLeft, BottomMinusTop;
    uint8_t Fg, Bg;
    bool Shadow;
    uint8_t Style;
};
// One argument for all of it: a window's look is often a constant, and the
// call passes its address in a register instead of eight values on the stack.
void OpenWindow(const TWindowLook& look, TextRef title);
[[gnu::always_inline]] inline void OpenWindow(uint8_t column, uint8_t row, uint8_t rightMinusLeft, uint8_t bottomMinusTop, uint8_t fg,
                       uint8_t bg, bool shadow, uint8_t style, TextRef title)
{
    OpenWindow(TWindowLook{column, row, rightMinusLeft, bottomMinusTop, fg, bg, shadow, style}, title);
}
void CloseWindow();
