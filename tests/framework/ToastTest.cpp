// The notice window: its sizes for the message, the close countdown, the message boxes' buttons
// and the failure messages.
#include "framework/Toast.h"

#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/DrawTextFlags.h"

#include "platform/core/Resources.h"
#include "platform/drivers/headless/Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;
using namespace std::chrono_literals;

// Not a readable archive: the markup is the program's own, and images that cannot be read are
// not drawn.
constexpr std::array<std::uint8_t, 4> kPackage{'P', 'K', 5, 6};

// Resource table, notice registry and library state belong to the process, not to the fixture, so
// both ends of a test put them back. In between, each test has its own headless desktop, whose
// clock moves only when the test advances it.
class ToastTest : public ::testing::Test {
protected:
    void SetUp() override {
        DuiLib::ResetForTests();
        resources::ClearAll();
        // The number here and the one put in the registry below have to agree, since the notice
        // finds its skin package by that id. An id of 0 makes Open refuse.
        resources::Register(u"ZIPRES", MAKEINTRESOURCEW(105), kPackage);
        desk.emplace();
        CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        Toast::Registry().toastResourceId = 105;
    }
    // A timed notice lives 3 s, so advancing 4 s outlasts even one opened in the last line of a
    // test. Boxes that wait for a button are not reached by this; their tests close them. A
    // desktop whose program has finished is not advanced.
    void TearDown() override {
        // Every notice still open closes, so that its object is released.
        if (desk && !desk->Finished())
            desk->Advance(4s);
        desk.reset();
        Toast::Registry().toastResourceId = 0;
        resources::ClearAll();
        DuiLib::ResetForTests();
    }

    RECT Bounds(HWND hwnd) const { return desk->Describe(hwnd).value().bounds; }
    static SIZE Size(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

    // The centre of a control of the current notice, on the screen.
    POINT CentreOf(std::u16string_view name) {
        POINT point{};
        // The control's rectangle is in client coordinates, so its centre is converted through the
        // notice's window before it can serve as a click position. A failed ASSERT_NE returns from
        // the lambda only, which leaves the point at 0,0 and lets the caller go on. The name has
        // to exist in the notice's markup.
        desk->Run([&] {
            Toast* toast = Toast::Current();
            ASSERT_NE(toast, nullptr);
            const RECT& r = toast->GetPaintManager().FindControl(name)->GetPos();
            point = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ClientToScreen(toast->GetHWND(), &point);
        });
        return point;
    }

    // Optional, so that the desktop is built after the resets in SetUp and taken down before those
    // in TearDown.
    std::optional<headless::Desktop> desk;
};

TEST_F(ToastTest, ShortTimedNoticeIsCentredTopmostAndClosesOnItsThirdTick) {
    Toast* toast = Toast::Open(nullptr, u"已复制", ToastTimed);
    ASSERT_NE(toast, nullptr);
    const HWND hwnd = toast->GetHWND();
    // Open builds the window but leaves it hidden; Run is what shows it.
    EXPECT_EQ(desk->Describe(hwnd)->show, ShowState::Hidden);
    EXPECT_EQ(desk->Describe(hwnd)->className, u"ToastWnd");
    const SIZE measured{120, 19};
    // A null message keeps the text given to Open and replaces only its measured size. With a
    // fixed 120 x 19 the expected numbers do not depend on the fonts of the machine.
    toast->SetMessage(nullptr, &measured);

    // For a timed notice Run returns its style at once and does not wait for the close, so the
    // test can go on to move the clock itself.
    EXPECT_EQ(toast->Run(), ToastTimed);
    const WindowDesc shown = desk->Describe(hwnd).value();
    EXPECT_EQ(shown.show, ShowState::Normal);
    EXPECT_TRUE(shown.topmost);
    // The text width plus 100: 120 + 100 = 220. The height of 60 is that of a single line.
    EXPECT_EQ(Size(shown.bounds).cx, 220);
    EXPECT_EQ(Size(shown.bounds).cy, 60);
    // The work area is 1280 x 760.
    EXPECT_EQ(shown.bounds.left, (1280 - 220) / 2);
    EXPECT_EQ(shown.bounds.top, (760 - 60) / 2);
    EXPECT_EQ(toast->MessageLabel()->GetText(), u"已复制");
    const UINT style = toast->MessageLabel()->GetTextStyle();
    EXPECT_NE(style & DT_SINGLELINE, 0u);
    EXPECT_EQ(style & DT_WORDBREAK, 0u);
    // The label is as high as the window, 60.
    EXPECT_EQ(toast->MessageLabel()->GetFixedHeight(), 60);

    // One millisecond on either side of the limit: still open at 2999, gone at 3000.
    desk->Advance(2999ms);
    EXPECT_TRUE(IsWindow(hwnd));
    desk->Advance(1ms);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(desk->FindWindow(u"ToastWnd"), nullptr);
}

// One row: the style, the size the message is said to measure, the window size that must follow,
// and whether the text breaks into lines.
struct LayoutCase {
    int style;
    SIZE measured;
    SIZE window;
    bool wraps;
};

class ToastLayoutTest : public ToastTest, public ::testing::WithParamInterface<LayoutCase> {};

// No row calls Run, since the layout is complete once SetMessage returns.
TEST_P(ToastLayoutTest, WindowSizeFollowsTheMeasuredMessage) {
    const LayoutCase& c = GetParam();
    Toast* toast = Toast::Open(nullptr, u"message", c.style);
    ASSERT_NE(toast, nullptr);
    toast->SetMessage(nullptr, &c.measured);
    const SIZE window = Size(Bounds(toast->GetHWND()));
    EXPECT_EQ(window.cx, c.window.cx);
    EXPECT_EQ(window.cy, c.window.cy);
    const UINT style = toast->MessageLabel()->GetTextStyle();
    // The two flags have to change together: wrapped text has word break and no single-line flag,
    // unwrapped text the reverse.
    EXPECT_EQ((style & DT_WORDBREAK) != 0, c.wraps);
    EXPECT_EQ((style & DT_SINGLELINE) == 0, c.wraps);
    if (c.wraps) {
        // Only wrapped text is checked for top padding: 15 in a timed notice, 10 in a box with
        // buttons.
        EXPECT_EQ(toast->MessageLabel()->GetPadding().top, c.style == ToastTimed ? 15 : 10);
    }
    // The whole window is its caption band.
    EXPECT_EQ(toast->GetPaintManager().GetCaptionRect().bottom, c.window.cy);
    // The rows with buttons do not close by the clock, so the notice is dismissed here.
    toast->Dismiss();
}

// Up to 500 the text stays on one line and a timed window is 100 wider, 500 giving 600. From 501
// on the window is 500 wide and the height grows by 19 for each full 500 of text: 501 gives 60 +
// 19 = 79, 1250 gives 60 + 2 * 19 = 98, and the 1000 of the box gives 150 + 2 * 19 = 188. For a
// text of 40 the boxes do not shrink to 140 but keep 200, 220 or 250.
INSTANTIATE_TEST_SUITE_P(Sizes, ToastLayoutTest,
                         ::testing::Values(LayoutCase{ToastTimed, {500, 19}, {600, 60}, false},
                                           LayoutCase{ToastTimed, {501, 19}, {500, 79}, true},
                                           LayoutCase{ToastTimed, {1250, 19}, {500, 98}, true},
                                           LayoutCase{ToastOk, {40, 19}, {200, 150}, false},
                                           LayoutCase{ToastOkCancel, {40, 19}, {220, 150}, false},
                                           LayoutCase{ToastOk, {1000, 19}, {500, 188}, true},
                                           LayoutCase{ToastInput, {40, 19}, {250, 190}, false}));

// What a screen reader hears of a notice: a notification that shows with its message, and goes.
TEST_F(ToastTest, ATimedNoticeIsAnnouncedAsANotificationAsItShowsAndAsItGoes) {
    // Registers itself on construction and withdraws on destruction, so the listener pointer does
    // not outlive the local object. Role and name are copied while the object is being shown; of a
    // destroyed object only the address is kept, for comparison and not for use.
    struct Recorder : AccessibilityListener {
        Recorder() { SetAccessibilityListener(this); }
        ~Recorder() { SetAccessibilityListener(nullptr); }
        void Changed(const AccessibleChange& change) override {
            if (change.event == AccessibleEvent::Shown)
                shown.emplace_back(change.object->Role(), change.object->Name());
            if (change.event == AccessibleEvent::Destroyed)
                destroyed.push_back(change.object);
        }
        std::vector<std::pair<AccessibleRole, std::u16string>> shown;
        std::vector<AccessibleObject*> destroyed;
    } recorder;
    Toast* toast = Toast::Open(nullptr, u"已复制", ToastTimed);
    ASSERT_NE(toast, nullptr);
    // Fetched while the window exists, because after the close the pointer serves only as a value
    // to look for.
    AccessibleObject* notice = AccessibleObjectOf(toast->GetHWND());
    ASSERT_NE(notice, nullptr);
    toast->Run();
    EXPECT_EQ(recorder.shown, (std::vector<std::pair<AccessibleRole, std::u16string>>{
                                  {AccessibleRole::Notification, u"已复制"}}));
    // Showing the notice must not take activation away from the window the user is working in.
    EXPECT_NE(GetActiveWindow(), toast->GetHWND());
    desk->Advance(4s);
    // Other objects may be reported as destroyed too, so the test counts this one and expects it
    // exactly once.
    EXPECT_EQ(std::count(recorder.destroyed.begin(), recorder.destroyed.end(), notice), 1);
}

// With no text to measure, the window keeps 250 x 60 instead of text width plus 100. The caption
// band still has to be set and the countdown still has to run.
TEST_F(ToastTest, EmptyMessageKeepsTheMarkupSizeAndStillClosesItself) {
    Toast* toast = Toast::Open(nullptr, u"", ToastTimed);
    ASSERT_NE(toast, nullptr);
    const HWND hwnd = toast->GetHWND();
    EXPECT_EQ(Size(Bounds(hwnd)).cx, 250);
    EXPECT_EQ(Size(Bounds(hwnd)).cy, 60);
    EXPECT_EQ(toast->GetPaintManager().GetCaptionRect().bottom, 60);
    toast->Run();
    desk->Advance(3s);
    EXPECT_FALSE(IsWindow(hwnd));
}

// Here the text is really measured, so the width depends on the fonts and is only bounded. The
// height is exact because one line gives 60.
TEST_F(ToastTest, MeasuredMessageGivesAWindowWiderThanTheText) {
    Toast* toast = Toast::Open(nullptr, u"检测到二维码", ToastTimed);
    ASSERT_NE(toast, nullptr);
    const SIZE window = Size(Bounds(toast->GetHWND()));
    EXPECT_GT(window.cx, 100);
    EXPECT_LE(window.cx, 500);
    EXPECT_EQ(window.cy, 60);
}

// On the desktop's clock the first notice opens at 0 and the second at 1500 ms. The first must be
// gone at 3000 and the second at 4500, which shows that the countdowns are not shared.
TEST_F(ToastTest, TwoNoticesStandTogetherTheLaterAboveAndEachClosesOnItsOwnTime) {
    Toast* first = Toast::Open(nullptr, u"first", ToastTimed);
    ASSERT_NE(first, nullptr);
    const HWND firstWindow = first->GetHWND();
    first->Run();
    desk->Advance(1500ms);
    Toast* second = Toast::Open(nullptr, u"second", ToastTimed);
    ASSERT_NE(second, nullptr);
    const HWND secondWindow = second->GetHWND();
    second->Run();
    // Current gives the notice opened last, although the first is still on the screen.
    EXPECT_EQ(Toast::Current(), second);
    // The list runs from the top window down. Only its first two entries are compared, so further
    // windows below would do no harm.
    const std::vector<HWND> order = desk->Windows();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], secondWindow);
    EXPECT_EQ(order[1], firstWindow);

    desk->Advance(1500ms);
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_TRUE(IsWindow(secondWindow));
    desk->Advance(1500ms);
    EXPECT_FALSE(IsWindow(secondWindow));
}

TEST_F(ToastTest, TimerMessagesOfOtherIdsDoNotCountDown) {
    Toast* toast = Toast::Open(nullptr, u"message", ToastTimed);
    ASSERT_NE(toast, nullptr);
    const HWND hwnd = toast->GetHWND();
    // Five messages are more than the countdown needs, so if a foreign id were counted the notice
    // would be gone before the clock moves.
    for (int i = 0; i < 5; ++i)
        SendMessageW(hwnd, WM_TIMER, 7, 0);
    // Run is not called in this test: the countdown already goes from Open.
    desk->Advance(2999ms);
    EXPECT_TRUE(IsWindow(hwnd));
    desk->Advance(1ms);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ToastTest, WithoutAResourceIdNoNoticeOpensAndAMessageBoxSaysSo) {
    // Takes back the id that SetUp stored, which leaves the registered package without a number to
    // find it by.
    Toast::Registry().toastResourceId = 0;
    EXPECT_EQ(Toast::Open(nullptr, u"message", ToastTimed), nullptr);
    EXPECT_EQ(desk->FindWindow(u"ToastWnd"), nullptr);
    ASSERT_EQ(desk->MessageBoxes().size(), 1u);
    EXPECT_EQ(desk->MessageBoxes()[0].text, u"DuiLib资源id为空！皮肤加载失败");
    EXPECT_EQ(desk->MessageBoxes()[0].caption, u"提醒");
    EXPECT_EQ(desk->MessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(desk->MessageBoxes()[0].type, MB_OK);
}

TEST_F(ToastTest, InputBoxIsRefusedByRunAndStaysShown) {
    Toast* toast = Toast::Open(nullptr, u"name?", ToastInput);
    ASSERT_NE(toast, nullptr);
    // Run does not serve the input style: it reports the misuse in a message box and gives 0, the
    // same value as a box left by Esc.
    EXPECT_EQ(toast->Run(), 0);
    ASSERT_EQ(desk->MessageBoxes().size(), 1u);
    EXPECT_EQ(desk->MessageBoxes()[0].text, u"方法调用出错");
    EXPECT_EQ(desk->MessageBoxes()[0].caption, u"提示");
    EXPECT_EQ(desk->Describe(toast->GetHWND())->show, ShowState::Normal);
    auto* title = toast->GetPaintManager().FindControl(u"toasttitle");
    EXPECT_EQ(title->GetText(), u"输入内容");
    EXPECT_TRUE(toast->GetPaintManager().FindControl(u"input")->IsVisible());
    toast->Dismiss();
}

TEST_F(ToastTest, InputBoxStaysOpenUntilTheFieldHasText) {
    Toast* toast = Toast::Open(nullptr, u"name?", ToastInput);
    ASSERT_NE(toast, nullptr);
    const HWND hwnd = toast->GetHWND();
    // The notification is made by hand and handed straight to the notice, so neither mouse nor
    // layout plays a part.
    TNotifyUI click;
    click.type = u"click";
    click.sender = toast->GetPaintManager().FindControl(u"btn_toastok");
    toast->ReceiveNotification(click);
    // Gives a close that was only posted the time to be carried out; without the wait the window
    // could still exist for the wrong reason.
    desk->Advance(10ms);
    ASSERT_TRUE(IsWindow(hwnd));
    toast->GetPaintManager().FindControl(u"input")->SetText(u"Vellora");
    toast->ReceiveNotification(click);
    // Read before the clock moves, as the notice object is released once its window closes.
    EXPECT_EQ(toast->InputText(), u"Vellora");
    desk->Advance(10ms);
    EXPECT_FALSE(IsWindow(hwnd));
}

// The expected result is the style constant that stands for the button: ToastOk for the confirming
// one, ToastOkCancel for the cancelling one, and 0 when no button was used.
struct ModalCase {
    int style;
    const char16_t* button; // null: the Esc key
    int result;
};

class ToastModalTest : public ToastTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ToastModalTest, RunGivesTheButtonThatClosedTheBox) {
    const ModalCase& c = GetParam();
    // Stays -1 while Run has not returned, and -2 marks a box that did not open, so neither can be
    // taken for a real result.
    int result = -1;
    // Run blocks in its modal loop here, so the box is opened by a program started on the desktop.
    // Control comes back to the test while the box is waiting, and the test can then act as the
    // user.
    desk->Start([&] {
        Toast* toast = Toast::Open(nullptr, u"继续吗", c.style);
        result = toast != nullptr ? toast->Run() : -2;
        return 0;
    });
    const HWND box = desk->FindWindow(u"ToastWnd");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(desk->Describe(box)->show, ShowState::Normal);
    if (c.button != nullptr) {
        desk->Click(CentreOf(c.button));
    } else {
        desk->Run([&] { PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0); });
    }
    // The program ends only after Run has returned, so the result may be read from here on.
    ASSERT_TRUE(desk->Finished());
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(IsWindow(box));
}

INSTANTIATE_TEST_SUITE_P(Buttons, ToastModalTest,
                         ::testing::Values(ModalCase{ToastOk, u"btn_toastok", ToastOk},
                                           ModalCase{ToastOkCancel, u"btn_toastok", ToastOk},
                                           ModalCase{ToastOkCancel, u"btn_toastcancel",
                                                     ToastOkCancel},
                                           ModalCase{ToastOkCancel, nullptr, 0}));

} // namespace
} // namespace DuiLib
