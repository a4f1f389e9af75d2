// Buttons and button menus: drawing, highlight and press, the owning list with
// its growth and its fatal errors, and the selection loop.
#include <string>
#include <vector>
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "pc_test.h"
#include "screen/console.h"

// Attributes the tests give their buttons, and what the screen holds before.
const uint8_t Normal = 0x1F, Shade = 0x10, Selected = 0x4E, HintColour = 0x1B, Background = 0x17;

static std::string StoredText(const uint8_t* block)
{
    if (block == nullptr)
        return "<none>";
    return MikToUtf8(TextRef{block + 1, block[0]});
}

// Rounds up to the next multiple of 8, the step in which the heap counts: 8 stays 8 and 9 becomes
// 16.
static uint16_t HeapUnits(size_t bytes)
{
    return static_cast<uint16_t>((bytes + 7) & ~size_t{7});
}

// Gives each test a started console on a screen of dots. Because the cells are not blank, a space
// written by the code under test shows in the grids, and so does a cell it should have left alone.
class ButtonTest : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        FreshScreen();
    }
    void TearDown() override
    {
        KeyboardReset();
        PcTest::TearDown();
    }

    // A new machine with the console started and every cell a '.' in Background.
    void FreshScreen()
    {
        // The machine is replaced first, since the console's start-up reads from it. Anything
        // hooked onto the old `pc`, such as OnWait, is gone afterwards and has to be set again.
        pc = EmulatedPc(Adapter::Vga);
        ConsoleInit();
        KeyboardReset();
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                pc.PutCell(column, row, '.', Background);
    }

    static TButton* Button(TextRef caption, TextRef hint, uint8_t column, uint8_t row)
    {
        return NewButton(caption, hint, column, row, Normal, Shade, HintColour, Selected);
    }
};

TEST_F(ButtonTest, DrawButtonInsideTheConsoleWindow)
{
    // The window's origin is screen column 11, row 6, so row 2 of the window is screen row 7. With
    // a caption of 7 characters at window column 3, the shadow falls on 3 + 7 = 10 and the hint on
    // 3 + 7 + 4 = 14, which are screen columns 20 and 24.
    SetConsoleWindow(11, 6, 70, 20);
    TButton* b = Button(" Изход "_mik, "go"_mik, 3, 2);
    DrawButton(b);
    // Caption from window column 3 (screen 13), the shadow at column + L,
    // the shadow row one column right, the hint from column + L + 4.
    EXPECT_EQ(CharGrid(pc, 11, 6, 28, 9), "..................\n"
                                          ".. Изход ▄...go...\n"
                                          "...▀▀▀▀▀▀▀........\n"
                                          "..................\n");
    EXPECT_EQ(AttrGrid(pc, 11, 6, 28, 9), "17 17 17 17 17 17 17 17 17 17 17 17 17 17 17 17 17 17\n"
                                          "17 17 1F 1F 1F 1F 1F 1F 1F 10 17 17 17 1B 1B 17 17 17\n"
                                          "17 17 17 10 10 10 10 10 10 10 17 17 17 17 17 17 17 17\n"
                                          "17 17 17 17 17 17 17 17 17 17 17 17 17 17 17 17 17 17\n");
    EXPECT_EQ(ConsoleAttr, HintColour);  // left as the last write left it
    delete b;
}

TEST_F(ButtonTest, OnlyAHintOfExactlyOneSpaceIsLeftOut)
{
    // With a caption of 6 characters at column 3 the hint starts at 3 + 6 + 4 = 13. A single space
    // leaves the dots there, while two spaces are written as blanks in the hint's attribute, so
    // only the exact one-space text means "no hint".
    struct Case {
        TextRef Hint;
        std::string Chars, Attrs;
    } cases[] = {
        {" "_mik, ".. Play ▄.......", "17 17 1F 1F 1F 1F 1F 1F 10 17 17 17 17 17 17 17\n"},
        {"  "_mik, ".. Play ▄...  ..", "17 17 1F 1F 1F 1F 1F 1F 10 17 17 17 1B 1B 17 17\n"},
        {" x"_mik, ".. Play ▄... x..", "17 17 1F 1F 1F 1F 1F 1F 10 17 17 17 1B 1B 17 17\n"},
        {"x"_mik, ".. Play ▄...x...", "17 17 1F 1F 1F 1F 1F 1F 10 17 17 17 1B 17 17 17\n"},
    };
    for (const Case& c : cases) {
        FreshScreen();
        TButton* b = Button(" Play "_mik, c.Hint, 3, 2);
        DrawButton(b);
        EXPECT_EQ(RowText(pc, 2, 1, 16), c.Chars) << MikToUtf8(c.Hint);
        // AttrGrid ends each row with a line break, even a single one, and RowText does not, which
        // is why only the expected attributes carry one.
        EXPECT_EQ(AttrGrid(pc, 1, 2, 16, 2), c.Attrs) << MikToUtf8(c.Hint);
        delete b;
    }
}

TEST_F(ButtonTest, MainMenuGeometry)
{
    // The caption is 28 characters wide: from column 4 it ends at 31, the shadow stands at 32 and
    // the hint starts at 36. The shadow row runs from 5 to 32, so the texts below begin and end
    // one cell outside it or the hint.
    TButton* b = Button("     Commander Keen 4-6     "_mik, "Keen"_mik, 4, 5);
    DrawButton(b);
    EXPECT_EQ(RowText(pc, 5, 4, 40), "     Commander Keen 4-6     ▄...Keen.");
    EXPECT_EQ(RowText(pc, 6, 4, 33), ".▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀.");
    delete b;
}

TEST_F(ButtonTest, DrawMenuDrawsEveryButtonWithItsHint)
{
    TButtonMenu* menu = NewButtonMenu(2, 1);
    std::vector<uint8_t> before = pc.ScreenCells();
    DrawMenu(menu);
    EXPECT_EQ(pc.ScreenCells(), before);  // an empty menu draws nothing
    // From here on the menu owns the button. DisposeButtonMenu frees it, so a test must not delete
    // a button it has inserted.
    InsertButton(menu, Button(" A "_mik, "one"_mik, 2, 1));
    InsertButton(menu, Button(" B "_mik, "two"_mik, 2, 3));
    DrawMenu(menu);
    EXPECT_EQ(CharGrid(pc, 1, 1, 13, 4), ". A ▄...one..\n"
                                         "..▀▀▀........\n"
                                         ". B ▄...two..\n"
                                         "..▀▀▀........\n");
    // Only the caption columns 2 to 4 are compared. In the middle row the first cell keeps the
    // background, because a shadow row starts one column right of its button.
    EXPECT_EQ(AttrGrid(pc, 2, 1, 4, 3), "1F 1F 1F\n"
                                        "17 10 10\n"
                                        "1F 1F 1F\n");
    DisposeButtonMenu(menu);
}

TEST_F(ButtonTest, HighlightMarksAndCaptionEnds)
{
    // Highlighting puts the marks over the first and last characters and blanks those two in the
    // stored caption as well. "Play" therefore comes back as " la " when the highlight is taken
    // off, and its outer letters are lost. A caption keeps its text only if it begins and ends
    // with a space.
    struct Case {
        TextRef Caption;
        std::string On, StoredAfter, Off;
    } cases[] = {
        {" Play "_mik, "►Play◄", " Play ", " Play "},
        {"X"_mik, "◄", " ", " "},  // one place: the last mark wins
        {"Play"_mik, "►la◄", " la ", " la "},
        {"ab"_mik, "►◄", "  ", "  "},
    };
    for (const Case& c : cases) {
        FreshScreen();
        TButtonMenu* menu = NewButtonMenu(3, 1);
        InsertButton(menu, Button(" A "_mik, "a"_mik, 2, 1));
        InsertButton(menu, Button(c.Caption, "hint"_mik, 2, 3));
        InsertButton(menu, Button(" C "_mik, "c"_mik, 2, 5));
        DrawMenu(menu);
        std::vector<uint8_t> drawn = pc.ScreenCells();
        int length = c.Caption.Len;
        std::string caption = MikToUtf8(c.Caption);

        // HighlightButton works on the button that Selected names, so it is set by hand here,
        // where no selection loop runs. The middle button is taken so that a change to either
        // neighbour would be noticed.
        menu->Selected = 1;
        HighlightButton(true, menu);
        EXPECT_EQ(RowText(pc, 3, 2, 1 + length), c.On) << caption;
        for (int column = 2; column <= 1 + length; ++column)
            EXPECT_EQ(pc.AttrAt(column, 3), Selected) << caption << " column " << column;
        EXPECT_EQ(StoredText(ButtonAt(menu, 1)->Caption), c.StoredAfter) << caption;
        // Shadow, hint and the other buttons are left alone.
        std::vector<uint8_t> now = pc.ScreenCells();
        for (size_t at = 0; at < now.size(); ++at) {
            // Turns a byte offset into a 1-based cell, with 160 bytes a row and two bytes a cell:
            // offset 322 gives row 322 / 160 + 1 = 3 and column 2 / 2 + 1 = 2.
            size_t row = at / 160 + 1, column = at % 160 / 2 + 1;
            if (row != 3 || column < 2 || column > size_t(1 + length)) {
                ASSERT_EQ(now[at], drawn[at]) << caption << " row " << row << " column " << column;
            }
        }

        // Taking the highlight off draws the caption as it is stored by now, so the blanks left by
        // the marks appear and not the text the button was made with.
        HighlightButton(false, menu);
        EXPECT_EQ(RowText(pc, 3, 2, 1 + length), c.Off) << caption;
        for (int column = 2; column <= 1 + length; ++column)
            EXPECT_EQ(pc.AttrAt(column, 3), Normal) << caption << " column " << column;
        DisposeButtonMenu(menu);
    }
}

TEST_F(ButtonTest, PressSinksTheButtonOntoItsShadowAndLeavesItHighlighted)
{
    TButtonMenu* menu = NewButtonMenu(2, 1);
    InsertButton(menu, Button(" Up "_mik, " "_mik, 3, 1));
    InsertButton(menu, Button(" Go "_mik, "now"_mik, 3, 4));
    DrawMenu(menu);
    menu->Selected = 1;
    HighlightButton(true, menu);
    std::string highlighted = CharGrid(pc, 1, 1, 14, 5), highlightedAttrs = AttrGrid(pc, 1, 1, 14, 5);
    EXPECT_EQ(highlighted, ".. Up ▄.......\n"
                           "...▀▀▀▀.......\n"
                           "..............\n"
                           "..►Go◄▄...now.\n"
                           "...▀▀▀▀.......\n");

    std::vector<std::string> pushed;
    // The sunk button is on the screen only during the delay inside PressButton, so the picture
    // has to be taken from the wait hook. Characters and attributes go into one string, to be
    // compared together below.
    pc.OnWait = [&](uint32_t) { pushed.push_back(CharGrid(pc, 1, 4, 14, 5) + AttrGrid(pc, 1, 4, 14, 5)); };
    PressButton(menu);
    // One entry means that the press waited exactly once. Without this check the read of pushed[0]
    // could go past the end of the list.
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pc.WaitedMicroseconds, 100000u);
    // One column right, over the right-hand shadow; blanks in ShadeAttr where
    // the first cell and the shadow row were.
    EXPECT_EQ(pushed[0], ".. ►Go◄...now.\n"
                         "...    .......\n"
                         "17 17 10 4E 4E 4E 4E 17 17 17 1B 1B 1B 17\n"
                         "17 17 17 10 10 10 10 17 17 17 17 17 17 17\n");
    // After the wait the button is back in its place with its marks and shadow, so a caller need
    // not redraw the menu after a press.
    EXPECT_EQ(CharGrid(pc, 1, 1, 14, 5), highlighted);
    EXPECT_EQ(AttrGrid(pc, 1, 1, 14, 5), highlightedAttrs);
    EXPECT_EQ(StoredText(ButtonAt(menu, 1)->Caption), " Go ");
    DisposeButtonMenu(menu);
}

// Adds nothing to the fixture. It gives the tests of the button list a suite name of their own.
class MenuTest : public ButtonTest {};

TEST_F(MenuTest, NewButtonCopiesEachTextIntoALengthPlusOneBlock)
{
    // A text takes its length plus one byte, rounded up to 8. Seven characters need 8 bytes and
    // fit one unit, eight need 9 and take 16, and a hint of fifteen needs exactly 16.
    struct Case {
        TextRef Caption, Hint;
        uint16_t TextBytes;  // the heap counts in 8-byte units
    } cases[] = {
        {"1234567"_mik, " "_mik, 8 + 8},
        {"12345678"_mik, " "_mik, 16 + 8},
        {" OK "_mik, "123456789012345"_mik, 8 + 16},
        {"X"_mik, ""_mik, 8},  // no block for an empty text
        {""_mik, ""_mik, 0},
    };
    for (const Case& c : cases) {
        uint16_t before = HeapUsed();
        TButton* b = NewButton(c.Caption, c.Hint, 10, 9, 0x70, 0x40, 0x03, 0xF1);
        // The button record itself is counted through sizeof, because its size depends on how wide
        // a pointer is on the machine that builds the tests.
        EXPECT_EQ(HeapUsed() - before, HeapUnits(sizeof(TButton)) + c.TextBytes) << MikToUtf8(c.Caption);
        EXPECT_EQ(StoredText(b->Caption), c.Caption.Len ? MikToUtf8(c.Caption) : "<none>");
        EXPECT_EQ(StoredText(b->Hint), c.Hint.Len ? MikToUtf8(c.Hint) : "<none>");
        EXPECT_EQ(b->Column, 10);
        EXPECT_EQ(b->Row, 9);
        EXPECT_EQ(b->NormalAttr, 0x70);
        EXPECT_EQ(b->ShadeAttr, 0x40);
        EXPECT_EQ(b->SelectedAttr, 0xF1);  // given last, after the hint attribute
        EXPECT_EQ(b->HintAttr, 0x03);
        delete b;
        EXPECT_EQ(HeapUsed(), before) << MikToUtf8(c.Caption);
    }
    Text caption{};
    Append(caption, " Old "_mik);
    TButton* b = NewButton(caption, caption, 1, 1, 0, 0, 0, 0);
    // Changes the caller's text after the button was made. The stored caption must stay " Old ",
    // which shows that NewButton took a copy and the caller may reuse its buffer.
    caption.Chars[1] = 'N';
    EXPECT_EQ(StoredText(b->Caption), " Old ");
    delete b;
}

TEST_F(MenuTest, NewMenusStartEmptyAndGrowByTheirStep)
{
    // A menu grows only when an insert finds it full, and then by one step: capacity 3 with step 2
    // is still 3 after three inserts and 5 after the fourth. From 0 with step 3 the first insert
    // gives 3 and the fourth 6. A negative capacity counts as 0, so -5 ends at 1 after one insert.
    struct Case {
        int16_t Capacity, Step;
        int Inserts;
        int16_t CapacityAfter;
    } cases[] = {
        {3, 1, 3, 3}, {3, 1, 4, 4}, {3, 2, 4, 5}, {0, 1, 1, 1}, {0, 3, 4, 6}, {-5, 1, 1, 1}, {8, 1, 2, 8},
    };
    for (const Case& c : cases) {
        TButtonMenu* menu = NewButtonMenu(c.Capacity, c.Step);
        EXPECT_EQ(menu->ButtonCount, 0);
        EXPECT_EQ(menu->Capacity, c.Capacity < 0 ? 0 : c.Capacity);
        EXPECT_EQ(menu->Buttons == nullptr, c.Capacity <= 0);
        EXPECT_EQ(menu->GrowthStep, c.Step);
        EXPECT_EQ(menu->Selected, 0);
        EXPECT_FALSE(menu->Cancelled);
        std::vector<TButton*> made;
        for (int i = 0; i < c.Inserts; ++i) {
            // The pointers are kept so that the loop further down can check that each button is
            // still at its index after the array was moved to a larger block.
            made.push_back(Button(" b "_mik, " "_mik, 1, static_cast<uint8_t>(1 + i)));
            InsertButton(menu, made.back());
        }
        EXPECT_EQ(menu->ButtonCount, c.Inserts);
        EXPECT_EQ(menu->Capacity, c.CapacityAfter) << c.Capacity << " +" << c.Step << " x" << c.Inserts;
        for (int i = 0; i < c.Inserts; ++i)
            EXPECT_EQ(ButtonAt(menu, static_cast<int16_t>(i)), made[i]);
        DisposeButtonMenu(menu);
    }
}

TEST_F(MenuTest, SetCapacityKeepsTheButtonsAndStaysAtLeastTheirCount)
{
    TButtonMenu* menu = NewButtonMenu(3, 1);
    TButton* buttons[3];
    for (TButton*& b : buttons) {
        b = Button(" b "_mik, " "_mik, 1, 1);
        InsertButton(menu, b);
    }
    // The order matters: 10 first makes the array larger, so that 1 then really has to shrink it,
    // and it stops at the 3 buttons held. -1 is cut to 3 in the same way, and 4 grows it again.
    for (int16_t asked : {10, 1, -1, 4}) {
        SetCapacity(menu, asked);
        EXPECT_EQ(menu->Capacity, asked < 3 ? 3 : asked);
        for (int16_t i = 0; i < 3; ++i)
            EXPECT_EQ(ButtonAt(menu, i), buttons[i]) << asked;
    }
    DisposeButtonMenu(menu);
}

TEST_F(MenuTest, AFullMenuThatCannotGrowEndsInError214)
{
    // A step of 0 or less leaves a full menu no way to grow. With capacity 2 and step -1 two
    // inserts succeed and the third fails; with capacity 0 the very first one does.
    struct Case {
        int16_t Capacity, Step;
        int FailingInsert;  // 1-based
    } cases[] = {{3, 0, 4}, {2, -1, 3}, {0, 0, 1}};
    for (const Case& c : cases) {
        FreshScreen();
        // The fatal error ends a case without disposing of its menu and buttons, so the next one
        // starts with an empty heap.
        HeapReset();
        TButtonMenu* menu = NewButtonMenu(c.Capacity, c.Step);
        for (int i = 1; i < c.FailingInsert; ++i)
            InsertButton(menu, Button(" b "_mik, " "_mik, 1, 1));
        // The message is written at the cursor, so this decides where to look for it. The 21
        // characters compared below stop just before the address, which is not checked.
        MoveCursor(1, 20);
        EXPECT_EQ(ExitCodeOf([&] { InsertButton(menu, Button(" b "_mik, " "_mik, 1, 1)); }), 214)
            << c.Capacity << " +" << c.Step;
        EXPECT_EQ(RowText(pc, 20, 1, 21), "Runtime error 214 at ");
        // The failed insert must not have been counted: the menu still reports the buttons it held
        // before.
        EXPECT_EQ(menu->ButtonCount, c.FailingInsert - 1);
    }
}

TEST_F(MenuTest, AnIndexOutOfRangeEndsInError213)
{
    TButtonMenu* empty = NewButtonMenu(2, 1);
    TButtonMenu* menu = NewButtonMenu(3, 1);
    for (int i = 0; i < 3; ++i)
        InsertButton(menu, Button(" b "_mik, " "_mik, 1, static_cast<uint8_t>(1 + 2 * i)));
    // Both ends of the 16-bit range are tried besides the nearest wrong indices. Highlight and
    // press take their index from Selected, so they end in the same error when it names no button.
    // The case that sets Selected to 3 comes last because it leaves the menu in that state.
    struct Case {
        const char* Name;
        std::function<void()> Code;
    } cases[] = {
        {"index -1", [&] { ButtonAt(menu, -1); }},
        {"index = count", [&] { ButtonAt(menu, 3); }},
        {"index 32767", [&] { ButtonAt(menu, 32767); }},
        {"index -32768", [&] { ButtonAt(menu, -32768); }},
        {"empty menu", [&] { ButtonAt(empty, 0); }},
        {"highlight on an empty menu", [&] { HighlightButton(true, empty); }},
        {"press on an empty menu", [&] { PressButton(empty); }},
        {"selected beyond the last", [&] { menu->Selected = 3; HighlightButton(false, menu); }},
    };
    for (const Case& c : cases) {
        MoveCursor(1, 20);
        EXPECT_EQ(ExitCodeOf(c.Code), 213) << c.Name;
        EXPECT_EQ(RowText(pc, 20, 1, 21), "Runtime error 213 at ") << c.Name;
        // Spoils the first character of the message, so that the next case cannot pass on the text
        // this one left on the row.
        pc.PutCell(1, 20, '.', Background);
    }
    // The failed calls did not disturb the list: index 2 still gives the button made on row 1 + 2
    // * 2 = 5.
    EXPECT_EQ(ButtonAt(menu, 2)->Row, 5);
    EXPECT_EQ(ButtonAt(menu, 0)->Row, 1);
}

TEST_F(MenuTest, DisposingGivesBackEveryBlock)
{
    void* other = HeapAlloc(40);
    // The level is taken with another block in use, so the menu has to return to this figure and
    // not simply to zero.
    uint16_t level = HeapUsed();
    // Starting at 2 and growing by 1, the five inserts replace the array three times. The old
    // arrays have to be given back as well, or the level would not be reached again.
    TButtonMenu* menu = NewButtonMenu(2, 1);
    const TextRef captions[] = {" a "_mik, "     Wolfenstein 3D     "_mik, "x"_mik, " Изход "_mik, " e "_mik};
    const TextRef hints[] = {" "_mik, "a hint of some length"_mik, ""_mik, "  "_mik, " "_mik};
    for (int i = 0; i < 5; ++i)
        InsertButton(menu, Button(captions[i], hints[i], 1, static_cast<uint8_t>(1 + 2 * i)));
    EXPECT_EQ(menu->Capacity, 5);
    EXPECT_GT(HeapUsed(), level);
    DisposeButtonMenu(menu);
    EXPECT_EQ(HeapUsed(), level);
    // HeapFree is told the size, which has to be the 40 asked for above.
    HeapFree(other, 40);
    EXPECT_EQ(HeapUsed(), 0);
    // Nothing was left behind in the arena either: all of it is one block again.
    void* all = HeapAlloc(HeapSize);
    EXPECT_EQ(all, other);
}

TEST_F(MenuTest, ArraysLargerThanTheHeapEndInError203)
{
    // 16,381 slots are cut to 16,380; 8,192 slots of 8-byte references would
    // be exactly 64 KB. Neither fits the heap.
    for (int16_t capacity : {16381, 16380, 8192}) {
        // The error cuts NewButtonMenu short, so the heap starts afresh and each capacity is tried
        // under the same conditions.
        HeapReset();
        MoveCursor(1, 20);
        EXPECT_EQ(ExitCodeOf([&] { NewButtonMenu(capacity, 1); }), 203) << capacity;
        EXPECT_EQ(RowText(pc, 20, 1, 21), "Runtime error 203 at ") << capacity;
    }
}

// --- the selection loop -------------------------------------------------------

class RunMenuTest : public ButtonTest {
protected:
    // Held by the fixture so that TearDown gives the menu back even when a test stops early. It
    // stays null in a test that never makes one.
    TButtonMenu* Menu = nullptr;
    int PressedButton = -1;  // the button found sunk while the press waited

    void TearDown() override
    {
        if (Menu != nullptr)
            DisposeButtonMenu(Menu);
        ButtonTest::TearDown();
    }

    // Buttons " One ", " Two ", ... at column 2 on rows 1, 4, 7, ...
    void MakeMenu(int buttons)
    {
        // There are texts for four buttons, so MakeMenu must not be asked for more.
        static const TextRef captions[] = {" One "_mik, " Two "_mik, " Six "_mik, " Ten "_mik};
        static const TextRef hints[] = {"h1"_mik, " "_mik, "h3"_mik, "h4"_mik};
        if (Menu != nullptr)
            DisposeButtonMenu(Menu);
        Menu = NewButtonMenu(3, 1);
        for (int i = 0; i < buttons; ++i)
            InsertButton(Menu, Button(captions[i], hints[i], 2, static_cast<uint8_t>(1 + 3 * i)));
        PressedButton = -1;
        // Has to be set after FreshScreen, which replaces the machine and the hook with it. A
        // highlighted button that is pressed moves one column right, so its mark 10h is then found
        // in column 3 and a blank in the shade attribute in column 2. PressedButton stays -1 if no
        // button is seen like that.
        pc.OnWait = [this](uint32_t) {
            for (int i = 0; i < Menu->ButtonCount; ++i) {
                int row = 1 + 3 * i;
                if (pc.CharAt(2, row) == ' ' && pc.AttrAt(2, row) == Shade && pc.CharAt(3, row) == 0x10)
                    PressedButton = i;
            }
        };
    }

    // Per button: '*' highlighted (10h in SelectedAttr), '-' plain, '?' neither.
    std::string Marks() const
    {
        // One character a button in list order, so "-*-" means that the second of three is
        // highlighted. A '?' would show a button left half drawn or still sunk.
        std::string marks;
        for (int i = 0; i < Menu->ButtonCount; ++i) {
            int row = 1 + 3 * i;
            uint8_t ch = pc.CharAt(2, row), attr = pc.AttrAt(2, row);
            marks += ch == 0x10 && attr == Selected ? '*' : ch == ' ' && attr == Normal ? '-' : '?';
        }
        return marks;
    }
};

TEST_F(RunMenuTest, SelectionMovesAroundTheListUntilEnterSpaceOrEsc)
{
    using Keys = std::vector<uint16_t>;
    // A start at or beyond the count falls back to the first button, so 3, 7 and 255 all give 0
    // with three buttons. Up and Left go back, Down and Right go on, and both wrap. In the six-key
    // case the selection goes 0, 1, 2, 1, 0, 2 before Space takes it.
    struct Case {
        int Buttons;
        uint8_t Start;
        Keys Typed;
        uint8_t Selected;
        bool Cancelled;
        std::string Marks;
    } cases[] = {
        {3, 7, {Key::Esc}, 0, true, "*--"},  // a start beyond the last: the first
        {3, 255, {Key::Esc}, 0, true, "*--"},
        {3, 3, {Key::Esc}, 0, true, "*--"},
        {3, 2, {Key::Esc}, 2, true, "--*"},  // the last
        {3, 0, {Key::Up, Key::Esc}, 2, true, "--*"},
        {3, 0, {Key::Left, Key::Esc}, 2, true, "--*"},
        {3, 2, {Key::Down, Key::Esc}, 0, true, "*--"},
        {3, 2, {Key::Right, Key::Esc}, 0, true, "*--"},
        {3, 0, {Key::Down, Key::Down, Key::Enter}, 2, false, "--*"},
        {3, 1, {Key::Space}, 1, false, "-*-"},
        {3, 0, {Key::Down, Key::Right, Key::Up, Key::Left, Key::Left, Key::Space}, 2, false, "--*"},
        {4, 3, {Key::Down, Key::Down, Key::Enter}, 1, false, "-*--"},
        {1, 0, {Key::Up, Key::Down, Key::Left, Key::Right, Key::Esc}, 0, true, "*"},
        {1, 9, {Key::Enter}, 0, false, "*"},
    };
    for (const Case& c : cases) {
        std::string name = std::to_string(c.Buttons) + " buttons from " + std::to_string(c.Start) + ", " +
                           std::to_string(c.Typed.size()) + " keys";
        FreshScreen();
        MakeMenu(c.Buttons);
        // Set to the opposite of what is expected, so the test passes only if RunMenu writes the
        // flag itself, for a choice as well as for Esc.
        Menu->Cancelled = !c.Cancelled;
        ScriptKeys(c.Typed);
        RunMenu(c.Start, Menu);
        EXPECT_EQ(Menu->Selected, c.Selected) << name;
        EXPECT_EQ(Menu->Cancelled, c.Cancelled) << name;
        EXPECT_EQ(Marks(), c.Marks) << name;
        // Enter and Space play the press on the chosen button; Esc plays nothing.
        EXPECT_EQ(PressedButton, c.Cancelled ? -1 : c.Selected) << name;
        EXPECT_EQ(pc.WaitedMicroseconds, c.Cancelled ? 0u : 100000u) << name;
    }
}

TEST_F(RunMenuTest, OtherKeysChangeNothingButTheFilterSeesThem)
{
    static std::vector<KeyCode> seen;
    seen.clear();
    MakeMenu(3);
    ScriptKeys({Key::Esc});
    RunMenu(1, Menu);
    std::vector<uint8_t> afterEsc = pc.ScreenCells();

    // Letters and digits (among them H and P, whose codes are the scan codes of
    // Up and Down), F1, Home, End, Tab, Backspace, and extended keys whose scan
    // codes are the characters of Esc, Enter and Space.
    // Home, End and the pages move only a menu that scrolls.
    std::vector<uint16_t> ignored = {Key::Char('a'), Key::Char('5'), Key::Char('H'), Key::Char('P'),
                                     Key::F1, Key::Home, Key::End, Key::PgUp, Key::PgDn, Key::Tab,
                                     Key::Backspace, 0x1B00, 0x0D00, 0x2000};
    FreshScreen();
    MakeMenu(3);
    KeyFilter = [](KeyCode& code) { seen.push_back(code); };
    std::vector<uint16_t> typed = ignored;
    typed.push_back(Key::Esc);
    ScriptKeys(typed);
    RunMenu(1, Menu);
    EXPECT_EQ(pc.ScreenCells(), afterEsc);
    EXPECT_EQ(Menu->Selected, 1);
    EXPECT_TRUE(Menu->Cancelled);
    EXPECT_EQ(seen, (std::vector<KeyCode>{'a', '5', 'H', 'P', 315, 327, 335, 329, 337, 9, 8, 283, 269, 288, 27}));
}

TEST_F(RunMenuTest, EveryRunRedrawsTheMenuAndStartsAfresh)
{
    MakeMenu(3);
    // Leaves Selected at 1 and Cancelled set, both different from what the second run has to end
    // with.
    ScriptKeys({Key::Down, Key::Esc});
    RunMenu(0, Menu);
    EXPECT_TRUE(Menu->Cancelled);
    EXPECT_EQ(Menu->Selected, 1);

    // Wipes the first drawing, so everything in the grids below must have been drawn by the second
    // run. The texts show the state after the press, with the chosen button raised again and still
    // highlighted.
    FreshScreen();
    ScriptKeys({Key::Enter});
    RunMenu(2, Menu);
    EXPECT_FALSE(Menu->Cancelled);
    EXPECT_EQ(Menu->Selected, 2);  // from the start given, not the last run
    EXPECT_EQ(CharGrid(pc, 1, 1, 14, 9), ". One ▄...h1..\n"
                                         "..▀▀▀▀▀.......\n"
                                         "..............\n"
                                         ". Two ▄.......\n"
                                         "..▀▀▀▀▀.......\n"
                                         "..............\n"
                                         ".►Six◄▄...h3..\n"
                                         "..▀▀▀▀▀.......\n"
                                         "..............\n");
    EXPECT_EQ(AttrGrid(pc, 1, 7, 14, 8), "17 4E 4E 4E 4E 4E 10 17 17 17 1B 1B 17 17\n"
                                         "17 17 10 10 10 10 10 17 17 17 17 17 17 17\n");
}

TEST_F(RunMenuTest, AnEmptyMenuEndsInError213)
{
    // Made here and not by MakeMenu, but kept in the fixture's Menu so that TearDown disposes of
    // it after the error.
    Menu = NewButtonMenu(2, 1);
    MoveCursor(1, 20);
    ScriptKeys({});
    // Without buttons even index 0 is out of range, so RunMenu has to end in the error instead of
    // waiting for a key. A caller must insert at least one button first.
    EXPECT_EQ(ExitCodeOf([&] { RunMenu(0, Menu); }), 213);
    EXPECT_EQ(RowText(pc, 20, 1, 21), "Runtime error 213 at ");
}

// --- scrolling ----------------------------------------------------------------

// Ten list buttons " B0 " to " B9 " with hints of different lengths, taking
// turns in three places on rows 2, 4 and 6 of the console window (the marks
// on rows 1 and 8), and " Q " fixed on row 9 below them.
class ScrollMenuTest : public ButtonTest {
protected:
    TButtonMenu* Menu = nullptr;
    int PressedRow = -1;  // the screen row where the press found a button sunk

    void TearDown() override
    {
        if (Menu != nullptr)
            DisposeButtonMenu(Menu);
        ButtonTest::TearDown();
    }

    void MakeMenu(uint8_t shown = 3)
    {
        static const std::string hints[] = {"h", "a long hint 1", " ", "hint 3"};
        auto text = [](const std::string& ascii) {
            return TextRef{reinterpret_cast<const uint8_t*>(ascii.data()), static_cast<uint8_t>(ascii.size())};
        };
        if (Menu != nullptr)
            DisposeButtonMenu(Menu);
        Menu = NewButtonMenu(11, 1);
        for (int i = 0; i < 10; ++i) {
            std::string caption = " B" + std::to_string(i) + " ";
            InsertButton(Menu, Button(text(caption), text(hints[i % 4]), 2, static_cast<uint8_t>(2 + 2 * i)));
        }
        InsertButton(Menu, Button(" Q "_mik, "quit"_mik, 2, 9));
        Menu->ScrollCount = 10;
        Menu->ShownCount = shown;
        WatchThePress();
    }

    void WatchThePress()
    {
        PressedRow = -1;
        pc.OnWait = [this](uint32_t) {
            for (int row = 1; row <= 25; ++row)
                if (pc.CharAt(12, row) == ' ' && pc.AttrAt(12, row) == Shade && pc.CharAt(13, row) == 0x10)
                    PressedRow = row;
        };
    }

    // The window blank in the console's interior attribute, as OpenWindow leaves it.
    void Window()
    {
        SetConsoleWindow(11, 6, 40, 17);
        ConsoleAttr = 0x1E;
        for (uint8_t row = 1; row <= 12; ++row) {
            MoveCursor(1, row);
            ConsoleWriteRepeated(' ', 30);
        }
    }

    // The mark above, the three places, the mark below and Quit, as the screen shows them.
    std::string View() const
    {
        std::string view = RowText(pc, 6, 14, 14);
        for (int row : {7, 9, 11})
            view.append(1, '|').append(RowText(pc, row, 12, 15));
        return view + "|" + RowText(pc, 13, 14, 14) + "|" + RowText(pc, 14, 12, 14);
    }
};

TEST_F(ScrollMenuTest, TheViewFollowsTheCurrentButtonWithMarksWhereMoreLie)
{
    using Keys = std::vector<uint16_t>;
    const uint16_t Up = Key::Up, Down = Key::Down, Home = Key::Home, End = Key::End, PgUp = Key::PgUp,
                   PgDn = Key::PgDn;
    struct Case {
        uint8_t Start;
        Keys Typed;
        uint8_t Selected, FirstShown;
        std::string View;
    } cases[] = {
        {0, {}, 0, 0, " |►B0◄| B1 | B2 |▼| Q "},
        {200, {}, 0, 0, " |►B0◄| B1 | B2 |▼| Q "},
        {0, {Down, Down}, 2, 0, " | B0 | B1 |►B2◄|▼| Q "},
        {0, {Down, Down, Down}, 3, 1, "▲| B1 | B2 |►B3◄|▼| Q "},
        {0, {Down, Down, Down, Key::Right, Up, Key::Left, Up}, 1, 1, "▲|►B1◄| B2 | B3 |▼| Q "},
        {0, {Up}, 10, 0, " | B0 | B1 | B2 |▼|►Q◄"},  // round to Quit, which does not scroll
        {0, {Up, Up}, 9, 7, "▲| B7 | B8 |►B9◄| | Q "},
        {9, {Down, Down}, 0, 0, " |►B0◄| B1 | B2 |▼| Q "},
        {9, {}, 9, 7, "▲| B7 | B8 |►B9◄| | Q "},
        {5, {Home}, 0, 0, " |►B0◄| B1 | B2 |▼| Q "},
        {0, {End}, 10, 0, " | B0 | B1 | B2 |▼|►Q◄"},
        {0, {End, Up}, 9, 7, "▲| B7 | B8 |►B9◄| | Q "},
        {0, {PgDn}, 3, 1, "▲| B1 | B2 |►B3◄|▼| Q "},
        {0, {PgDn, PgDn, PgDn}, 9, 7, "▲| B7 | B8 |►B9◄| | Q "},
        {0, {PgDn, PgDn, PgDn, PgDn, PgDn}, 10, 7, "▲| B7 | B8 | B9 | |►Q◄"},
        {9, {PgUp}, 6, 6, "▲|►B6◄| B7 | B8 |▼| Q "},
        {9, {PgUp, PgUp, PgUp, PgUp}, 0, 0, " |►B0◄| B1 | B2 |▼| Q "},
        {2, {PgUp}, 0, 0, " |►B0◄| B1 | B2 |▼| Q "},
        {10, {PgUp}, 7, 5, "▲| B5 | B6 |►B7◄|▼| Q "},
    };
    for (const Case& c : cases) {
        std::string name = "from " + std::to_string(c.Start) + ", " + std::to_string(c.Typed.size()) + " keys";
        FreshScreen();
        Window();
        MakeMenu();
        Keys typed = c.Typed;
        typed.push_back(Key::Esc);
        ScriptKeys(typed);
        RunMenu(c.Start, Menu);
        EXPECT_EQ(Menu->Selected, c.Selected) << name;
        EXPECT_EQ(Menu->FirstShown, c.FirstShown) << name;
        EXPECT_EQ(View(), c.View) << name;
    }
}

TEST_F(ScrollMenuTest, AScrolledViewIsDrawnAsAFreshOneAndThePressPlaysOnItsPlace)
{
    // Scrolled to B4..B6 with B5 current, by keys...
    Window();
    MakeMenu();
    ScriptKeys({Key::PgDn, Key::PgDn, Key::Up, Key::Esc});
    RunMenu(0, Menu);
    ASSERT_EQ(Menu->FirstShown, 4);
    ASSERT_EQ(Menu->Selected, 5);
    std::vector<uint8_t> scrolled = pc.ScreenCells();
    // ...is what the menu draws when it is run again with that view on a
    // fresh screen: the longer hints of the buttons scrolled away are gone,
    // shadows and marks where they belong.
    FreshScreen();
    Window();
    ScriptKeys({Key::Esc});
    RunMenu(5, Menu);
    EXPECT_EQ(pc.ScreenCells(), scrolled);
    EXPECT_EQ(CharGrid(pc, 10, 5, 41, 15), "................................\n"
                                           ".   ▲                          .\n"
                                           ".  B4 ▄   h                    .\n"
                                           ".  ▀▀▀▀                        .\n"
                                           ". ►B5◄▄   a long hint 1        .\n"
                                           ".  ▀▀▀▀                        .\n"
                                           ".  B6 ▄                        .\n"
                                           ".  ▀▀▀▀                        .\n"
                                           ".   ▼                          .\n"
                                           ".  Q ▄   quit                  .\n"
                                           ".  ▀▀▀                         .\n");
    // The blanks and the marks in the attribute the window's interior had.
    EXPECT_EQ(AttrGrid(pc, 10, 5, 21, 7), "17 17 17 17 17 17 17 17 17 17 17 17\n"
                                          "17 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E\n"
                                          "17 1E 1F 1F 1F 1F 10 1E 1E 1E 1B 1E\n");

    WatchThePress();
    ScriptKeys({Key::Down, Key::Down, Key::Enter});
    RunMenu(5, Menu);
    EXPECT_EQ(Menu->Selected, 7);
    EXPECT_EQ(Menu->FirstShown, 5);
    EXPECT_EQ(PressedRow, 11);  // the third place's row
    EXPECT_EQ(View(), "▲| B5 | B6 |►B7◄|▼| Q ");
    EXPECT_EQ(RowText(pc, 12, 12, 17), " ▀▀▀▀ ");
}

TEST_F(ScrollMenuTest, TheViewIsKeptFromRunToRun)
{
    Window();
    MakeMenu();
    ScriptKeys({Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Up, Key::Up, Key::Enter});
    RunMenu(0, Menu);
    ASSERT_EQ(Menu->Selected, 3);
    ASSERT_EQ(Menu->FirstShown, 3);
    // Run again from the button chosen, as the main menu does with LastChoice:
    // the same view, not one that merely shows the button.
    FreshScreen();
    Window();
    ScriptKeys({Key::Esc});
    RunMenu(Menu->Selected, Menu);
    EXPECT_EQ(Menu->FirstShown, 3);
    EXPECT_EQ(View(), "▲|►B3◄| B4 | B5 |▼| Q ");
}

TEST_F(ScrollMenuTest, AMenuWhoseButtonsAllFitDrawsAndMovesAsOneThatDoesNotScroll)
{
    // Ten list buttons in ten places, on rows 2 to 20, and Quit moved below
    // them: the same screens and the same video traffic as with no scrolling
    // asked for, and Home, End and the pages ignored.
    auto run = [&](uint8_t scrollCount, uint8_t shownCount) {
        FreshScreen();
        Window();
        SetConsoleWindow(11, 1, 40, 25);
        MakeMenu();
        ButtonAt(Menu, 10)->Row = 23;
        Menu->ScrollCount = scrollCount;
        Menu->ShownCount = shownCount;
        pc.Events.clear();
        ScriptKeys({Key::Down, Key::PgDn, Key::End, Key::Up, Key::Home, Key::PgUp, Key::Up, Key::Enter});
        RunMenu(3, Menu);
        EXPECT_EQ(Menu->Selected, 2);
        EXPECT_EQ(Menu->FirstShown, 0);
        std::string events;
        for (const PcEvent& e : pc.Events)
            events += std::to_string(int(e.Kind)) + " " + std::to_string(e.Address) + " " +
                      std::to_string(e.Value) + "\n";
        return std::make_pair(pc.ScreenCells(), events);
    };
    auto plain = run(0, 0);
    for (auto [scrollCount, shownCount] : {std::pair<uint8_t, uint8_t>{10, 10}, {10, 12}, {0, 5}}) {
        auto same = run(scrollCount, shownCount);
        EXPECT_EQ(same.first, plain.first) << int(scrollCount) << " in " << int(shownCount);
        EXPECT_EQ(same.second, plain.second) << int(scrollCount) << " in " << int(shownCount);
    }
}
