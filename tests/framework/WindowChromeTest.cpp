// The window chrome: hit testing of the caption and the size box, maximising to the work area,
// rounded corners, the caption buttons and their sprite cells.
#include "framework/WindowImplBase.h"

#include "toolkit/controls/ButtonUI.h"
#include "toolkit/markup/SkinFiles.h"

#include "platform/drivers/headless/Desktop.h"

#include <gtest/gtest.h>

#include <string>

namespace DuiLib {
namespace {

using namespace win32;

// 300 pixels wide, size box 4,4,6,6, a 32-pixel caption holding one control of each kind.
constexpr std::u16string_view kSkin =
    u"<Window size=\"300,200\" sizebox=\"4,4,6,6\" caption=\"0,0,0,32\" mininfo=\"120,90\">"
    u"<VerticalLayout><HorizontalLayout height=\"32\">"
    u"<CheckBox name=\"check\" width=\"30\"/><Label name=\"label\" width=\"30\"/>"
    u"<Button name=\"button\" width=\"30\"/><Option name=\"option\" width=\"30\"/>"
    u"<Text name=\"text\" width=\"30\"/><Control name=\"spring\"/>"
    u"<Button name=\"btn_max\" width=\"25\"/><Button name=\"btn_top\" width=\"25\"/>"
    u"<Button name=\"btn_close\" width=\"25\"/><Button name=\"btn_min\" width=\"25\"/>"
    u"</HorizontalLayout><Control name=\"body\"/></VerticalLayout></Window>";

// The skin is markup text held in file and read while the window is created, so a test that wants
// another skin must set file before Open. The window is a local or a fixture member, so
// HandleDestroy has nothing to free.
class ChromeWindow : public WindowImplBase {
public:
    std::u16string WindowClassName() const override { return u"ChromeWindow"; }
    UiString SkinFolder() const override { return {}; }
    UiString SkinFile() const override { return file; }
    LRESULT HandleDestroy(UINT, WPARAM, LPARAM, bool&) override { return 0; }

    HWND Open() {
        return OpenNative(nullptr, u"chrome", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 200);
    }
    CControlUI* Find(std::u16string_view name) { return m_paintManager.FindControl(name); }
    // WM_NCHITTEST carries screen coordinates, so the client point is converted before it is
    // packed.
    LRESULT HitAt(int x, int y) {
        POINT screen{x, y};
        ClientToScreen(m_hwnd, &screen);
        return SendMessageW(m_hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    LRESULT HitOn(std::u16string_view name) {
        const RECT& r = Find(name)->GetPos();
        return HitAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Calls the click handler directly, so its effects are there on return, except for messages it
    // posts.
    void Click(std::u16string_view name) {
        TNotifyUI msg;
        msg.type = u"click";
        msg.sender = Find(name);
        HandleClick(msg);
    }

    UiString file{kSkin};
};

// Builds the image string a button must hold for a 35 x 27 cell that starts at the given row:
// Cell(112) has the source 0,112,35,139. The text is plain ASCII, so copying it character by
// character widens it correctly.
std::u16string Cell(int top) {
    const std::string text = "file='com/sbtn/tbtn.png' source='0," + std::to_string(top) + ",35," +
                             std::to_string(top + 27) + "' dest='0,0,35,27'";
    return std::u16string(text.begin(), text.end());
}

void ExpectCells(CControlUI* control, int normal, int hot, int pushed) {
    auto* button = dynamic_cast<CButtonUI*>(control);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetNormalImage(), Cell(normal));
    EXPECT_EQ(button->GetHotImage(), Cell(hot));
    EXPECT_EQ(button->GetPushedImage(), Cell(pushed));
}

// desk is declared before window, so it is built first and destroyed last. TearDown asks IsWindow
// because a test may have closed the window already.
class WindowChromeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForTests();
        ASSERT_NE(window.Open(), nullptr);
    }
    void TearDown() override {
        if (IsWindow(window.GetHWND()))
            DestroyWindow(window.GetHWND());
        ResetForTests();
    }

    headless::Desktop desk;
    ChromeWindow window;
};

struct HitCase {
    int x, y;
    LRESULT restored;
    LRESULT maximised;
};

// In a 300 x 200 window the right band starts at 300 - 6 + 1 = 295 and the bottom band at 200 - 6
// + 1 = 195, so 294 and 194 are still client. Where two bands meet the corner wins, and the bands
// win over the caption: (2, 2) is the top left corner here and caption once maximised.
TEST_F(WindowChromeTest, SizeBoxBandsComeFirstAndVanishWhenMaximised) {
    // Right and bottom bands are one pixel narrower than the size box; inner edges are strict.
    const HitCase cases[] = {
        {0, 100, HTLEFT, HTCLIENT},       {3, 100, HTLEFT, HTCLIENT},
        {4, 100, HTCLIENT, HTCLIENT},     {294, 100, HTCLIENT, HTCLIENT},
        {295, 100, HTRIGHT, HTCLIENT},    {299, 100, HTRIGHT, HTCLIENT},
        {2, 2, HTTOPLEFT, HTCAPTION},     {297, 2, HTTOPRIGHT, HTCAPTION},
        {150, 150, HTCLIENT, HTCLIENT},   {150, 194, HTCLIENT, HTCLIENT},
        {1, 199, HTBOTTOMLEFT, HTCLIENT}, {299, 199, HTBOTTOMRIGHT, HTCLIENT},
        {150, 195, HTBOTTOM, HTCLIENT},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(window.HitAt(c.x, c.y), c.restored) << c.x << "," << c.y;

    SendMessageW(window.GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(IsZoomed(window.GetHWND()));
    // In the maximised window the bands are gone; points now fall to the caption or the client
    // (the bottom and right edges of the maximised window lie elsewhere).
    for (const HitCase& c : cases) {
        if (c.y < 32 || (c.x > 4 && c.x < 295 && c.y < 195)) {
            EXPECT_EQ(window.HitAt(c.x, c.y), c.maximised) << c.x << "," << c.y;
        }
    }
}

// The control under the point decides: a button, option or text keeps the mouse for itself, while
// a check box, label or plain control lets the window be dragged.
TEST_F(WindowChromeTest, TheCaptionDragsExceptOverButtonsOptionsAndTexts) {
    struct Case {
        std::u16string_view control;
        LRESULT hit;
    };
    const Case cases[] = {
        {u"check", HTCAPTION}, {u"label", HTCAPTION}, {u"spring", HTCAPTION},
        {u"button", HTCLIENT}, {u"option", HTCLIENT}, {u"text", HTCLIENT},
    };
    for (const Case& c : cases) {
        const RECT& r = window.Find(c.control)->GetPos();
        EXPECT_EQ(window.HitOn(c.control), c.hit)
            << std::string(c.control.begin(), c.control.end()) << " at " << r.left << "," << r.top
            << "," << r.right << "," << r.bottom;
    }
    // The spring has no width of its own and takes what the others leave: 300 - 5 * 30 - 4 * 25 =
    // 50 pixels, from 150 to 200, so x is 175. As the spring itself counts as caption, only y
    // decides the two checks.
    const RECT& spring = window.Find(u"spring")->GetPos();
    const int x = (spring.left + spring.right) / 2;
    EXPECT_EQ(window.HitAt(x, 31), HTCAPTION);
    EXPECT_EQ(window.HitAt(x, 32), HTCLIENT); // the caption's bottom is outside it
}

// In both states the pushed cell is the hot cell of the other state: 196 is pushed when restored
// and hot when maximised, and 140 the reverse. The cells must follow the size change in both
// directions.
TEST_F(WindowChromeTest, MaximiseFillsTheWorkAreaAndRestoreReturnsTheFormerSize) {
    const HWND hwnd = window.GetHWND();
    ExpectCells(window.Find(u"btn_max"), 112, 140, 196); // WM_SIZE of the creation
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1280);
    EXPECT_EQ(rect.bottom, 760); // the work area, not the 800-pixel monitor
    ExpectCells(window.Find(u"btn_max"), 168, 196, 140);

    window.Click(u"btn_max");
    EXPECT_FALSE(IsZoomed(hwnd));
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    ExpectCells(window.Find(u"btn_max"), 112, 140, 196);
}

TEST_F(WindowChromeTest, MinMaxInfoUsesTheWorkAreaAndTheSkinMinimum) {
    MINMAXINFO info{};
    // This size is a marker: the handler must fill in the position and the tracking limits but
    // leave the width here as it came.
    info.ptMaxSize = {1234, 567};
    SendMessageW(window.GetHWND(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxPosition.x, 0);
    EXPECT_EQ(info.ptMaxPosition.y, 0);
    EXPECT_EQ(info.ptMaxTrackSize.x, 1280);
    EXPECT_EQ(info.ptMaxTrackSize.y, 760);
    EXPECT_EQ(info.ptMinTrackSize.x, 120);
    EXPECT_EQ(info.ptMinTrackSize.y, 90);
    EXPECT_EQ(info.ptMaxSize.x, 1234);
}

// A click changes the topmost state and the button's cells together. After SetTopmost from code,
// RefreshTopmostButton brings the cells in line with the current state.
TEST_F(WindowChromeTest, TheFirstTopmostClickLeavesTheBandAndShowsNotOnTop) {
    window.SetTopmost(true);
    ASSERT_TRUE(window.IsTopmost());
    window.Click(u"btn_top");
    EXPECT_FALSE(window.IsTopmost());
    ExpectCells(window.Find(u"btn_top"), 224, 252, 308);
    window.Click(u"btn_top");
    EXPECT_TRUE(window.IsTopmost());
    ExpectCells(window.Find(u"btn_top"), 280, 308, 252);
    window.SetTopmost(false);
    window.RefreshTopmostButton();
    ExpectCells(window.Find(u"btn_top"), 224, 252, 308);
}

// The button's close waits in the queue until RunModal takes it out and returns its code, 1. The
// system command needs a second window because the first is closed by then.
TEST_F(WindowChromeTest, CloseButtonPostsOneAndTheSystemCloseSendsZero) {
    window.Click(u"button"); // another name does nothing
    EXPECT_TRUE(IsWindow(window.GetHWND()));
    window.Click(u"btn_close");
    EXPECT_TRUE(IsWindow(window.GetHWND())); // posted, not sent
    EXPECT_EQ(window.RunModal(), 1u);

    ChromeWindow second;
    ASSERT_NE(second.Open(), nullptr);
    SendMessageW(second.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(second.GetHWND())); // sent at once
}

TEST_F(WindowChromeTest, MinimiseButtonMinimisesAtOnce) {
    window.Click(u"btn_min");
    EXPECT_TRUE(IsIconic(window.GetHWND()));
}

// The fixture's window is the comparison: its skin names no corners, so its region must stay
// empty. TearDown closes only that one, so the rounded window is destroyed here.
TEST_F(WindowChromeTest, RoundCornersSetARegionAndSquareOnesLeaveIt) {
    ChromeWindow rounded;
    rounded.file = u"<Window size=\"100,80\" roundcorner=\"8,8\"><Control/></Window>";
    ASSERT_NE(rounded.Open(), nullptr);
    // The skin's size comes before its corners, so the first region follows the next size.
    MoveWindow(rounded.GetHWND(), 10, 10, 120, 90, TRUE);
    const auto described = desk.Describe(rounded.GetHWND());
    ASSERT_TRUE(described.has_value());
    EXPECT_FALSE(described->region.empty());
    EXPECT_TRUE(desk.Describe(window.GetHWND())->region.empty());
    DestroyWindow(rounded.GetHWND());
}

} // namespace
} // namespace DuiLib
