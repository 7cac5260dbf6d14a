// Editing in the rich-edit field: keys with their modifiers, the mouse, undo, the clipboard, the
// edit messages, scrolling and what it draws.
#include "toolkit/controls/RichEditUI.h"
#include "toolkit/controls/ScrollBarUI.h"
#include "toolkit/paint/PaintManagerUI.h"

#include "platform/drivers/headless/Desktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;

// The field fills a 200 x 100 window, so that it has a font and the clipboard an owner.
class RichEditEditingTest : public ::testing::Test {
protected:
    // The field is moved into the manager, which owns it from then on, so only the raw pointer
    // stays behind for the tests. The final check makes sure the field was laid out to the
    // window's width, as the mouse tests use points measured against 200 x 100.
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"RichEditTest";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"RichEditTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        manager = std::make_unique<CPaintManagerUI>();
        manager->Init(hwnd);
        auto owned = std::make_unique<CRichEditUI>();
        field = owned.get();
        manager->AttachDialog(std::move(owned));
        ASSERT_EQ(field->GetPos().right, 200);
    }
    // The manager goes first, while the window it was initialised with still exists. The field
    // pointer must not be used after this.
    void TearDown() override {
        manager.reset();
        DestroyWindow(hwnd);
    }

    // Sends one Char event per UTF-16 unit with no KeyDown before it, so a control character such
    // as \b takes the same route as a letter.
    void Type(std::u16string_view units) {
        for (const char16_t unit : units)
            Send(UiEvent::Char, unit);
    }
    // Modifiers are held down on the simulated keyboard rather than written into the event, so the
    // field has to see them there. They are let go again before returning, or they would leak into
    // the next key.
    void Press(WPARAM key, std::initializer_list<WPARAM> held = {}) {
        for (WPARAM modifier : held)
            desk.KeyDown(modifier);
        Send(UiEvent::KeyDown, key);
        for (WPARAM modifier : held)
            desk.KeyUp(modifier);
    }
    // Calls the field's DoEvent directly, past the window and the paint manager. What the manager
    // does around a real event, such as taking the capture on a press, therefore does not happen
    // here.
    void Send(UiEvent type, WPARAM key, POINT mouse = {}, WPARAM wParam = 0) {
        TEventUI event{type, field};
        event.key = key;
        event.mouse = mouse;
        event.wParam = wParam;
        field->DoEvent(event);
    }
    // Gives both ends as a pair so that one comparison covers them. The smaller end comes first,
    // so the direction of a selection does not show: shift left from 2 reads {1, 2}.
    std::pair<long, long> Sel() const { return {field->GetSel().cpMin, field->GetSel().cpMax}; }

    // Declared first, so it is built before the other members and destroyed after them.
    headless::Desktop desk;
    HWND hwnd = nullptr;
    std::unique_ptr<CPaintManagerUI> manager;
    CRichEditUI* field = nullptr;
};

TEST_F(RichEditEditingTest, CaretKeysMoveAndShiftExtends) {
    struct Case {
        const char* what;
        std::u16string_view text;
        long caret;
        WPARAM key;
        std::vector<WPARAM> held;
        std::pair<long, long> sel;
    };
    // Positions count UTF-16 units, with a line break as one. In "a😀b" the pair fills 1 and 2, so
    // right from 1 lands on 3. In "abc\rabc" the second line starts at 4, so down from column 2
    // lands on 6. Ctrl left from 4 in "one two" crosses the blank and then the word, ending at 0.
    const Case cases[] = {
        {"left", u"abc", 2, VK_LEFT, {}, {1, 1}},
        {"shift left", u"abc", 2, VK_LEFT, {VK_SHIFT}, {1, 2}},
        {"ctrl left to word start", u"one two three", 10, VK_LEFT, {VK_CONTROL}, {8, 8}},
        {"ctrl left over blanks", u"one two", 4, VK_LEFT, {VK_CONTROL}, {0, 0}},
        {"ctrl right past blanks", u"one two", 0, VK_RIGHT, {VK_CONTROL}, {4, 4}},
        {"ctrl shift right", u"one two", 0, VK_RIGHT, {VK_CONTROL, VK_SHIFT}, {0, 4}},
        {"right over a pair", u"a😀b", 1, VK_RIGHT, {}, {3, 3}},
        {"home of the line", u"ab\rcd", 4, VK_HOME, {}, {3, 3}},
        {"end of the line", u"ab\rcd", 0, VK_END, {}, {2, 2}},
        {"ctrl home", u"ab\rcd", 4, VK_HOME, {VK_CONTROL}, {0, 0}},
        {"ctrl end", u"ab\rcd", 0, VK_END, {VK_CONTROL}, {5, 5}},
        {"shift ctrl end", u"ab\rcd", 1, VK_END, {VK_CONTROL, VK_SHIFT}, {1, 5}},
        {"down keeps the column", u"abc\rabc", 2, VK_DOWN, {}, {6, 6}},
        {"up keeps the column", u"abc\rabc", 6, VK_UP, {}, {2, 2}},
        {"up on the first line stays", u"abc\rabc", 1, VK_UP, {}, {1, 1}},
        {"page down to the end", u"a\rb", 0, VK_NEXT, {}, {3, 3}},
        {"page up to the start", u"a\rb", 3, VK_PRIOR, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One field serves all the rows, so the text and the caret are set anew for each.
        field->SetText(c.text);
        field->SetSel(c.caret, c.caret);
        // Press takes an initializer list, which a vector from the table cannot supply, so the
        // modifiers are held and released by hand here.
        for (WPARAM modifier : c.held)
            desk.KeyDown(modifier);
        Send(UiEvent::KeyDown, c.key);
        for (WPARAM modifier : c.held)
            desk.KeyUp(modifier);
        EXPECT_EQ(Sel(), c.sel);
    }
}

TEST_F(RichEditEditingTest, DeletingKeysTakeCharactersWordsOrTheSelection) {
    struct Case {
        const char* what;
        long from, to;
        std::u16string_view typed;
        WPARAM key; // 0: none
        bool control;
        std::u16string_view text;
    };
    // In "one two three" the word "two" spans 4 to 7. Ctrl backspace from 7 removes just the word
    // and leaves two blanks, while DEL from 8 also takes the blank it crosses first. Ctrl delete
    // from 4 takes the word and the blank after it. Erasing 2 to 9 joins "on" and "hree".
    const Case cases[] = {
        {"backspace", 7, 7, u"\b", 0, false, u"one tw three"},
        {"ctrl backspace", 7, 7, u"\b", 0, true, u"one  three"},
        {"DEL as ctrl backspace", 8, 8, u"\x7f", 0, false, u"one three"},
        {"delete", 4, 4, u"", VK_DELETE, false, u"one wo three"},
        {"ctrl delete", 4, 4, u"", VK_DELETE, true, u"one three"},
        {"backspace takes the selection", 2, 9, u"\b", 0, false, u"onhree"},
        {"typing replaces the selection", 4, 7, u"2", 0, false, u"one 2 three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->SetText(u"one two three");
        field->SetSel(c.from, c.to);
        // Control stays down over both the typed units and the key, since a row uses one or the
        // other.
        if (c.control)
            desk.KeyDown(VK_CONTROL);
        Type(c.typed);
        if (c.key != 0)
            Send(UiEvent::KeyDown, c.key);
        if (c.control)
            desk.KeyUp(VK_CONTROL);
        EXPECT_EQ(field->GetText(), c.text);
    }
}

TEST_F(RichEditEditingTest, UndoTakesBackATypedRunAsOneStepAndOtherEditsSingly) {
    field->SetText(u"base");
    Type(u" one");
    // Selecting "base" separates the B from the run " one" typed before it, so the two are undone
    // apart.
    field->SetSel(0, 4);
    Type(u"B");
    Type(u"\b");
    // The text went from "base one" to "B one" to " one". The undos below walk back through these
    // states, and the last one removes the four units of " one" together.
    EXPECT_EQ(field->GetText(), u" one");
    EXPECT_EQ(field->TxSendMessage(EM_CANUNDO, 0, 0), TRUE);
    EXPECT_EQ(field->TxSendMessage(EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(field->GetText(), u"B one");
    Press('Z', {VK_CONTROL});
    // The typed B replaced a selection; undoing it brings the selection back.
    EXPECT_EQ(field->GetText(), u"base one");
    EXPECT_EQ(Sel(), (std::pair<long, long>{0, 4}));
    Press('Z', {VK_CONTROL});
    EXPECT_EQ(field->GetText(), u"base");
    // The text given by SetText is where the history begins, not a step in it, so nothing is left
    // to take back.
    EXPECT_EQ(field->TxSendMessage(EM_UNDO, 0, 0), FALSE);
    EXPECT_EQ(field->GetText(), u"base");
    // Moving the caret ends a typed run.
    Type(u"ab");
    // Left and then right puts the caret back where it was, at 6. The run is thus ended by the
    // movement itself, not by a changed position, and the undo takes only "cd".
    Press(VK_LEFT);
    Press(VK_RIGHT);
    Type(u"cd");
    field->Undo();
    EXPECT_EQ(field->GetText(), u"baseab");
}

TEST_F(RichEditEditingTest, SetTextDropsTheUndoHistory) {
    Type(u"typed");
    field->SetText(u"new");
    // Both the refusal and the unchanged text matter: an old step applied to "new" would use
    // positions from a text that is gone.
    EXPECT_FALSE(field->Undo());
    EXPECT_EQ(field->GetText(), u"new");
}

TEST_F(RichEditEditingTest, SelectionMessagesUseOnePositionPerLineBreak) {
    field->SetText(u"ab\r\ncd😀");
    // An end of -1 means the end of the text. The length is 7: two letters, one for the break, two
    // letters and two units for the emoji. Reading the selection back writes the break as \r\n
    // again.
    CHARRANGE all{0, -1};
    EXPECT_EQ(field->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all)), 7);
    EXPECT_EQ(field->GetSelText(), u"ab\r\ncd😀");
    CHARRANGE some{1, 4};
    field->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&some));
    EXPECT_EQ(field->GetSelText(), u"b\r\nc");
    // A position inside the pair moves to its start.
    CHARRANGE split{5, 6};
    // The pair runs from 5 to 7, so the end at 6 falls back to 5 and the range becomes empty.
    field->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&split));
    EXPECT_EQ(Sel(), (std::pair<long, long>{5, 5}));
    // The end is cut to the length of the text, so 99 reads back as 7.
    CHARRANGE past{2, 99};
    field->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&past));
    CHARRANGE read{};
    field->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(read.cpMin, 2);
    EXPECT_EQ(read.cpMax, 7);
    // A negative start drops the selection. Only its emptiness is checked, not where the caret
    // lands.
    CHARRANGE none{-1, 0};
    field->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(field->GetSel().cpMin, field->GetSel().cpMax);
    EXPECT_EQ(field->TxSendMessage(EM_EXSETSEL, 0, 0), 7); // no range: nothing changes
}

TEST_F(RichEditEditingTest, ShortcutsCutCopyPasteAndSelectAll) {
    field->SetText(u"line one\r\nline two");
    Press('A', {VK_CONTROL});
    Press('C', {VK_CONTROL});
    EXPECT_EQ(desk.ClipboardText(), u"line one\r\nline two");
    field->SetSel(0, 5);
    Press('X', {VK_CONTROL});
    EXPECT_EQ(desk.ClipboardText(), u"line ");
    EXPECT_EQ(field->GetText(), u"one\r\nline two");
    // The cut happened at the start of the text, so the caret has to be sent to the end for the
    // paste to follow "two".
    Press(VK_END, {VK_CONTROL});
    Press('V', {VK_CONTROL});
    EXPECT_EQ(field->GetText(), u"one\r\nline twoline ");
}

TEST_F(RichEditEditingTest, PasteTurnsEveryLineBreakIntoOne) {
    struct Case {
        std::u16string_view clip;
        bool multiLine;
        std::u16string_view text;
    };
    const Case cases[] = {
        {u"a\nb\rc\r\nd", true, u"[a\r\nb\r\nc\r\nd]"},
        {u"first\r\nsecond", false, u"[first]"},
        {u"", true, u"[]"},
    };
    // The caret stands between the brackets, so they show that the paste went in at the caret and
    // left its surroundings alone. A single-line field takes the clipboard only up to its first
    // break.
    for (const Case& c : cases) {
        field->SetMultiLine(c.multiLine);
        field->SetText(u"[]");
        field->SetSel(1, 1);
        desk.SetForeignClipboardText(c.clip);
        field->TxSendMessage(WM_PASTE, 0, 0);
        EXPECT_EQ(field->GetText(), c.text);
    }
}

// Counts the maxtext notifications and ignores the others; the comparison adds 0 or 1.
class MaxTextNotes : public INotifyUI {
public:
    void ReceiveNotification(TNotifyUI& msg) override { count += msg.type == u"maxtext"; }
    int count = 0;
};

TEST_F(RichEditEditingTest, APastePastTheLimitIsRefusedWholeAndSaysSo) {
    MaxTextNotes notes;
    manager->AddNotifier(&notes);
    field->SetLimitText(6);
    struct Case {
        std::u16string_view clip;
        long selStart, selEnd; // in "[ab]"
        std::u16string_view text;
        int refusals;
    };
    // The limit is 6 and "[ab]" has 4. Inserting two gives 6 and fits, inserting three gives 7 and
    // is refused. Replacing "ab" leaves 2, so "x\r\nyz" as 4 makes exactly 6, where counting its
    // break as two would make 7. Three breaks and "xy" count 5, giving 7. In the last row the
    // selected text also survives the refusal.
    const Case cases[] = {
        {u"xy", 1, 1, u"[xyab]", 0},         // up to the limit
        {u"xyz", 1, 1, u"[ab]", 1},          // one past it: nothing of it goes in
        {u"xyz", 1, 3, u"[xyz]", 0},         // the selection it replaces makes room
        {u"x\r\nyz", 1, 3, u"[x\r\nyz]", 0}, // a line break counts one
        {u"\r\n\r\n\r\nxy", 1, 3, u"[ab]", 1},
        {std::u16string_view(u"0123456789"), 0, 4, u"[ab]", 1},
    };
    for (const Case& c : cases) {
        // The counter lives through all the rows, so it starts again at zero for each.
        notes.count = 0;
        field->SetText(u"[ab]");
        field->SetSel(c.selStart, c.selEnd);
        desk.SetForeignClipboardText(c.clip);
        field->TxSendMessage(WM_PASTE, 0, 0);
        EXPECT_EQ(field->GetText(), c.text) << "pasting " << c.clip.size() << " units";
        EXPECT_EQ(notes.count, c.refusals);
    }
    // Typing and the program's own text are not limited.
    field->SetText(u"[abcdefgh]");
    // The text already has 10 units, past the limit of 6, and the typed one makes 11.
    Type(u"x");
    EXPECT_EQ(field->GetText().size(), 11u);
    // The notifier is a local of this test while the manager lives until TearDown, so it has to be
    // taken off before it goes out of scope.
    manager->RemoveNotifier(&notes);
}

TEST_F(RichEditEditingTest, ReadOnlyAndPasswordFieldsKeepTheirTextAndSecrets) {
    desk.SetForeignClipboardText(u"clip");
    field->SetText(u"secret");
    field->SetReadOnly(true);
    // With everything selected, a cut, clear or delete that got through would show in the text.
    field->SetSel(0, -1);
    for (const UINT msg : {WM_CUT, WM_PASTE, WM_CLEAR, EM_UNDO})
        field->TxSendMessage(msg, 0, 0);
    Type(u"x\b");
    Press(VK_DELETE);
    EXPECT_EQ(field->GetText(), u"secret");
    // The cut must leave the clipboard alone too, not just the text.
    EXPECT_EQ(desk.ClipboardText(), u"clip");
    field->TxSendMessage(WM_COPY, 0, 0);
    EXPECT_EQ(desk.ClipboardText(), u"secret"); // a read-only field still copies

    // The copy above left "secret" on the clipboard. Without putting "clip" back, a leak from the
    // password field would look the same as no leak.
    desk.SetForeignClipboardText(u"clip");
    field->SetReadOnly(false);
    field->SetPassword(true);
    field->SetSel(0, -1);
    field->TxSendMessage(WM_COPY, 0, 0);
    field->TxSendMessage(WM_CUT, 0, 0);
    EXPECT_EQ(desk.ClipboardText(), u"clip");
    EXPECT_EQ(field->GetText(), u"secret");
}

TEST_F(RichEditEditingTest, PasteWithAnEmptyClipboardChangesNothing) {
    field->SetText(u"abc");
    // The selection is there to catch a paste that first removes it and then finds nothing to
    // insert. The failed undo shows that no empty step was recorded either.
    field->SetSel(0, 2);
    field->TxSendMessage(WM_PASTE, 0, 0);
    EXPECT_EQ(field->GetText(), u"abc");
    EXPECT_FALSE(field->Undo());
}

TEST_F(RichEditEditingTest, TheMouseSetsTheCaretDragsASelectionAndPicksWords) {
    field->SetText(u"hello world\r\nsecond line");
    // Far right of the first line: its end. Left edge of the second: its start.
    Send(UiEvent::ButtonDown, 0, POINT{190, 3});
    Send(UiEvent::ButtonUp, 0, POINT{190, 3});
    EXPECT_EQ(Sel(), (std::pair<long, long>{11, 11}));
    // Send goes past the manager, so nobody has taken the capture: the press sets the caret to 0
    // and the move is ignored.
    Send(UiEvent::ButtonDown, 0, POINT{0, 3});
    Send(UiEvent::MouseMove, 0, POINT{190, 3});
    Send(UiEvent::ButtonUp, 0, POINT{190, 3});
    // Without the window's capture there is no drag.
    EXPECT_EQ(Sel(), (std::pair<long, long>{0, 0}));
    // With it, as the paint manager takes it on a press, the drag selects.
    SetCapture(hwnd);
    Send(UiEvent::ButtonDown, 0, POINT{0, 3});
    EXPECT_TRUE(field->HoldsCapture());
    Send(UiEvent::MouseMove, 0, POINT{190, 3});
    Send(UiEvent::ButtonUp, 0, POINT{190, 3});
    // Letting go of the window's capture also ends the field's claim to hold it.
    ReleaseCapture();
    EXPECT_FALSE(field->HoldsCapture());
    EXPECT_EQ(Sel(), (std::pair<long, long>{0, 11}));
    field->SetSel(0, 0);

    desk.KeyDown(VK_SHIFT);
    // With shift down the press extends from the caret at 0 instead of moving it, reaching the
    // line's end at 11.
    Send(UiEvent::ButtonDown, 0, POINT{190, 3});
    desk.KeyUp(VK_SHIFT);
    EXPECT_EQ(Sel(), (std::pair<long, long>{0, 11}));

    Send(UiEvent::DoubleClick, 0, POINT{2, 3});
    EXPECT_EQ(field->GetSelText(), u"hello");
    // Beyond the end of the line the last word is picked, without the line break.
    Send(UiEvent::DoubleClick, 0, POINT{190, 3});
    EXPECT_EQ(field->GetSelText(), u"world");
}

TEST_F(RichEditEditingTest, LongTextScrollsWithTheWheelAndFollowsTheCaret) {
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"line\r\n";
    field->SetText(text);
    const int range = field->GetScrollRange();
    // With nothing to scroll, the comparisons of the position with the range below would hold for
    // 0 and prove nothing.
    ASSERT_GT(range, 0);
    // The caret goes to the end of a new text, and the view with it.
    EXPECT_EQ(field->GetScrollPos(), range);
    Press(VK_HOME, {VK_CONTROL});
    EXPECT_EQ(field->GetScrollPos(), 0);
    Press(VK_END, {VK_CONTROL});
    // The text ends in a break, so the x goes on the empty last line and the range stays as it was
    // measured.
    Type(u"x");
    EXPECT_EQ(field->GetScrollPos(), range);
    // The wheel distance travels in the high word of wParam. The cast to WORD keeps a negative
    // distance to 16 bits before the shift, so its sign does not spread into the upper bits. A
    // positive distance scrolls up.
    Send(UiEvent::ScrollWheel, 0, {}, static_cast<WPARAM>(static_cast<WORD>(WHEEL_DELTA)) << 16);
    EXPECT_LT(field->GetScrollPos(), range);
    // Far more notches than the text needs, so the position has to stop at the range and not run
    // past it.
    for (int i = 0; i < 50; ++i)
        Send(UiEvent::ScrollWheel, 0, {},
             static_cast<WPARAM>(static_cast<WORD>(-WHEEL_DELTA)) << 16);
    EXPECT_EQ(field->GetScrollPos(), range);
    Press(VK_HOME, {VK_CONTROL});
    EXPECT_EQ(field->GetScrollPos(), 0);
}

TEST_F(RichEditEditingTest, TheScrollBarPagesAndItsThumbDrags) {
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"line\r";
    field->SetText(text);
    Press(VK_HOME, {VK_CONTROL});
    const int range = field->GetScrollRange();
    // The mouse over the bar reaches the bar, not the text.
    CScrollBarUI* bar = field->GetVerticalScrollBar();
    ASSERT_EQ(field->FindControlAt(POINT{196, 95}, 0), bar);
    // The bar gets its events directly, so the lookup above is what shows that the mouse would
    // find it.
    const auto sendToBar = [bar](UiEvent type, POINT mouse) {
        TEventUI event{type, bar};
        event.mouse = mouse;
        bar->DoEvent(event);
    };
    // Below the thumb: a page down; the thumb dragged to the bottom: the end.
    sendToBar(UiEvent::ButtonDown, POINT{196, 95});
    sendToBar(UiEvent::ButtonUp, POINT{196, 95});
    // Strictly between the ends: the press moved the view, but one page is not enough for 40
    // lines.
    EXPECT_GT(field->GetScrollPos(), 0);
    EXPECT_LT(field->GetScrollPos(), range);
    // Puts the view back at the top, so that the thumb lies under the press at y 2.
    Press(VK_HOME, {VK_CONTROL});
    sendToBar(UiEvent::ButtonDown, POINT{196, 2});
    // The mouse goes well below the 100 pixel high field, and the position still stops at the
    // range.
    sendToBar(UiEvent::MouseMove, POINT{196, 300});
    sendToBar(UiEvent::ButtonUp, POINT{196, 300});
    EXPECT_EQ(field->GetScrollPos(), range);
    // The bar leaves the caret alone.
    EXPECT_EQ(Sel(), (std::pair<long, long>{0, 0}));
}

TEST_F(RichEditEditingTest, LongLinesWrapAndEndStaysOnTheShownLine) {
    field->SetPos(RECT{0, 0, 60, 100});
    field->SetText(u"alpha beta gamma delta");
    field->SetSel(0, 0);
    Press(VK_END);
    // The text has 22 units and no line break, so an end between 0 and 22 can only come from
    // wrapping at 60 pixels.
    EXPECT_LT(field->GetSel().cpMax, 22);
    EXPECT_GT(field->GetSel().cpMax, 0);
    // Down moves to the next shown line although it belongs to the same paragraph.
    Press(VK_DOWN);
    EXPECT_GT(field->GetSel().cpMax, 5);
    // A single-line field does not wrap, so End now reaches the end of the text.
    field->SetMultiLine(false);
    field->SetSel(0, 0);
    Press(VK_END);
    EXPECT_EQ(field->GetSel().cpMax, 22);
}

// Every edit of the text tells the window at once; moving the caret or selecting does not.
TEST_F(RichEditEditingTest, EditsOfTheTextAndOnlyThoseSendTextChanged) {
    struct Counter : INotifyUI {
        int changes = 0;
        void ReceiveNotification(TNotifyUI& msg) override {
            changes += msg.type == u"textchanged" ? 1 : 0;
        }
    } counter;
    manager->AddNotifier(&counter);
    field->SetText(u"ab");
    field->SetSel(0, 1);
    // Puts "a" on the clipboard for the paste step further down.
    field->Copy();
    // The steps share one field and run in order, each starting from what the last one left: "ab"
    // with "a" selected becomes "xb", "b", "", "a" by the paste and "" by the undo, then "new" and
    // "ew" after the cut. Reordering them can leave a step with nothing to change. Replacing a
    // selection counts as one change, not two.
    struct Step {
        const char* what;
        std::function<void()> act;
        int changes;
    } steps[] = {
        {"typing", [&] { Type(u"x"); }, 1},
        {"backspace", [&] { Type(u"\b"); }, 1},
        {"delete", [&] { Press(VK_DELETE); }, 1},
        {"paste", [&] { Press('V', {VK_CONTROL}); }, 1},
        {"undo", [&] { Press('Z', {VK_CONTROL}); }, 1},
        {"set text", [&] { field->SetText(u"new"); }, 1},
        {"cut", [&] { field->SetSel(0, 1), field->Cut(); }, 1},
        {"caret keys", [&] { Press(VK_LEFT), Press(VK_END, {VK_SHIFT}); }, 0},
        {"select all and copy", [&] { Press('A', {VK_CONTROL}), Press('C', {VK_CONTROL}); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        counter.changes = 0;
        step.act();
        // Compared straight after the step with no messages pumped in between, so a notification
        // that arrived later would be missed and fail here.
        EXPECT_EQ(counter.changes, step.changes);
    }
    manager->RemoveNotifier(&counter);
}

// What the field draws into a white 200 x 100 bitmap.
class RichEditPaintTest : public RichEditEditingTest {
protected:
    // The negative height makes the bitmap top-down, so row 0 is the top one. At 32 bits a pixel
    // its rows have no padding, which lets Pixel index it as y * 200 + x.
    void SetUp() override {
        RichEditEditingTest::SetUp();
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
    }
    // The device context goes before the bitmap, because a bitmap still selected into one cannot
    // be deleted. The pixels behind bits go with the bitmap.
    void TearDown() override {
        DeleteDC(dc);
        DeleteObject(bitmap);
        RichEditEditingTest::TearDown();
    }
    // Starts from white each time, so what is counted afterwards comes from this one drawing.
    void Paint() {
        std::fill_n(static_cast<std::uint32_t*>(bits), 200 * 100, 0xFFFFFFFFu);
        field->DoPaint(dc, RECT{0, 0, 200, 100});
    }
    std::uint32_t Pixel(int x, int y) const {
        return static_cast<const std::uint32_t*>(bits)[y * 200 + x];
    }
    // The right and bottom edges are left out, as usual for a RECT.
    int Count(const RECT& area, bool (*test)(std::uint32_t)) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += test(Pixel(x, y)) ? 1 : 0;
        return count;
    }
    // Blue is the lowest byte, then green, then red. Red is not looked at here.
    static bool Dark(std::uint32_t p) { return (p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80; }
    static bool Bluish(std::uint32_t p) { return (p & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x80; }
    // The upper bound on red keeps the white background out, and the lower one keeps out dark
    // text. The channels may differ a little, blue the most, so a slightly tinted grey still
    // counts: 0xE0E6F0 passes with differences of 6 and 10.
    static bool Grey(std::uint32_t p) {
        const int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        return r < 0xF8 && r > 0xA0 && std::abs(r - g) < 16 && std::abs(g - b) < 24;
    }

    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    void* bits = nullptr;
};

TEST_F(RichEditPaintTest, TextSelectionPlaceholderAndScrollBarAreDrawn) {
    field->SetText(u"text 文字");
    Paint();
    EXPECT_GT(Count(RECT{0, 0, 200, 20}, Dark), 20);
    // The text fits on one line, so nothing dark may appear below it.
    EXPECT_EQ(Count(RECT{0, 30, 200, 100}, Dark), 0);

    // The selection is blue while the field has the focus, and dimmed without it.
    field->SetSel(0, -1);
    Paint();
    EXPECT_EQ(Count(RECT{0, 0, 200, 20}, Bluish), 0);
    EXPECT_GT(Count(RECT{0, 0, 200, 20}, Grey), 100);
    field->SetFocus();
    Paint();
    EXPECT_GT(Count(RECT{0, 0, 200, 20}, Bluish), 100);
    // Takes the focus away again, so the drawings below are of an unfocused field.
    field->GetManager()->SetFocus(nullptr);

    field->SetText(u"");
    field->SetPlaceholder(u"请输入内容");
    Paint();
    // The placeholder must be paler than real text: no dark pixels anywhere, yet some grey ones on
    // the first line.
    EXPECT_EQ(Count(RECT{0, 0, 200, 100}, Dark), 0);
    EXPECT_GT(Count(RECT{0, 0, 200, 20}, Grey), 10);

    std::u16string lines;
    for (int i = 0; i < 30; ++i)
        lines += u"line\r";
    field->SetText(lines);
    Paint();
    // The bar at the right edge: its track and, at the top, its thumb.
    EXPECT_TRUE(Grey(Pixel(196, 5)));
    EXPECT_TRUE(Grey(Pixel(196, 95)));
    // Both points are grey, so only a difference between them tells the thumb from the track.
    EXPECT_NE(Pixel(196, 5), Pixel(196, 95));
}

TEST_F(RichEditPaintTest, APasswordFieldDrawsNoneOfItsCharacters) {
    field->SetPassword(true);
    field->SetText(u"WWWWWWWW");
    Paint();
    const int masked = Count(RECT{0, 0, 200, 20}, Dark);
    field->SetPassword(false);
    Paint();
    // Something has to be drawn in place of the text, and its amount of ink must differ from that
    // of the same text drawn plainly.
    EXPECT_GT(masked, 0);
    EXPECT_NE(masked, Count(RECT{0, 0, 200, 20}, Dark));
}

} // namespace
} // namespace DuiLib
