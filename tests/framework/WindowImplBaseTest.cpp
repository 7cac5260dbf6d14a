// The window base: creation under each skin source, message and notification routing, the
// default keys, centring, the modal loop and what remains after destruction.
#include "framework/WindowImplBase.h"

#include "toolkit/controls/LabelUI.h"
#include "toolkit/markup/SkinFiles.h"

#include "platform/core/Resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;

// Markup given directly in place of a file name. The class of the two named controls matters:
// btn_max is a label and is still taken as the maximise button, while btn_top has to be a real
// button.
constexpr std::u16string_view kSkin =
    u"<Window size=\"250,150\"><VerticalLayout><Label name=\"btn_max\"/>"
    u"<Button name=\"btn_top\"/><Button name=\"ok\"/></VerticalLayout></Window>";

// A window whose skin answers come from public fields, to be set before Open, and whose handlers
// write down what reached them. Tests compare these records instead of looking at the screen.
class TestWindow : public WindowImplBase {
public:
    std::u16string WindowClassName() const override { return u"TestWindow"; }
    UiString SkinFolder() const override { return folder; }
    UiString SkinFile() const override { return file; }
    int SkinSource() const override { return source; }
    LPCWSTR SkinResourceId() const override { return resourceId; }
    void OnSkinReady() override { ++skinReady; }
    LRESULT HandleDestroy(UINT, WPARAM, LPARAM, bool&) override {
        ++destroyed;
        return 0;
    }
    // Records each message that gets this far, then answers only kAnswered itself. The rest goes
    // to the base class, so recording does not change how the window behaves.
    LRESULT HandleOtherMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        others.push_back(msg);
        if (msg == kAnswered) {
            handled = true;
            return 42;
        }
        return WindowImplBase::HandleOtherMessage(msg, wParam, lParam, handled);
    }
    void HandleClick(TNotifyUI& msg) override { hooks.push_back("click:" + Name(msg)); }
    void HandleItemDoubleClick(TNotifyUI& msg) override { hooks.push_back("dbl:" + Name(msg)); }
    void HandleMouseEnter(TNotifyUI& msg) override { hooks.push_back("enter:" + Name(msg)); }

    // Asks for 320 x 240 at 40,30 with a full caption style, so that a test can tell what creation
    // and the skin have changed from what was requested.
    HWND Open(HWND owner = nullptr) {
        return OpenNative(owner, u"test", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 40, 30, 320, 240);
    }
    CControlUI* MaxButton() const { return m_maxButton; }
    CButtonUI* TopmostButton() const { return m_topmostButton; }
    bool Saw(UINT msg) const {
        return std::find(others.begin(), others.end(), msg) != others.end();
    }

    static constexpr UINT kAnswered = WM_USER + 5;
    UiString folder = u"skin/Test";
    // The default is the markup text itself, which builds under the folder source without a file
    // on disk.
    UiString file{kSkin};
    int source = FromFolder;
    LPCWSTR resourceId = u"";
    int skinReady = 0;
    int destroyed = 0;
    std::vector<UINT> others;
    std::vector<std::string> hooks;

private:
    // A notification without a sender is written as "-", so it would still show up in the record.
    static std::string Name(const TNotifyUI& msg) {
        return msg.sender != nullptr ? Utf16ToUtf8(msg.sender->GetName()) : "-";
    }
};

// The resource path and the other library state outlive a window, so they are reset on both sides
// of each test.
class WindowImplBaseTest : public ::testing::Test {
protected:
    void SetUp() override { ResetForTests(); }
    void TearDown() override {
        ResetForTests();
        resources::ClearAll();
        MSG msg{};
        // Windows local to a test are already destroyed here. What they left in the thread's
        // queue, a quit message included, is removed so that the next test's loop does not pick it
        // up.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

TEST_F(WindowImplBaseTest, CreationTakesTheCaptionAwayAndBuildsTheSkin) {
    TestWindow window;
    ASSERT_NE(window.Open(), nullptr);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window.GetHWND(), GWL_STYLE));
    // The requested WS_OVERLAPPEDWINDOW contains caption, sizing frame and system menu. Only the
    // caption may go, and the two clip styles have to be added.
    EXPECT_EQ(style & WS_CAPTION, 0u);
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_SYSMENU), WS_THICKFRAME | WS_SYSMENU);
    EXPECT_EQ(window.skinReady, 1);
    RECT rect{};
    GetWindowRect(window.GetHWND(), &rect);
    // Neither the requested position nor the requested size survives: the window ends at 0,0 with
    // the skin's 250 x 150.
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left, 250);
    EXPECT_EQ(rect.bottom - rect.top, 150);
    ASSERT_NE(window.MaxButton(), nullptr);
    EXPECT_EQ(window.MaxButton()->GetClass(), u"CLabelUI");
    EXPECT_EQ(window.TopmostButton(), window.GetPaintManager().FindControl(u"btn_top"));
}

// The label is in the tree and can be found by name, but the topmost member accepts only a button
// and stays null. The maximise member is null for the plainer reason that no control has its name.
TEST_F(WindowImplBaseTest, ATopmostButtonOfAnotherClassIsNotTaken) {
    TestWindow window;
    window.file = u"<Window><VerticalLayout><Label name=\"btn_top\"/></VerticalLayout></Window>";
    window.Open();
    EXPECT_NE(window.GetPaintManager().FindControl(u"btn_top"), nullptr);
    EXPECT_EQ(window.TopmostButton(), nullptr);
    EXPECT_EQ(window.MaxButton(), nullptr);
}

TEST_F(WindowImplBaseTest, MessagesGoToTheirHandlerThenTheCatchAll) {
    TestWindow window;
    window.Open();
    const HWND hwnd = window.GetHWND();
    // These two have handlers that give the final answer, so they must be absent from the
    // catch-all record checked below.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, 0), HTCLIENT);
    EXPECT_EQ(SendMessageW(hwnd, WM_NCPAINT, 1, 0), 0);
    EXPECT_EQ(SendMessageW(hwnd, TestWindow::kAnswered, 0, 0), 42);
    SendMessageW(hwnd, WM_MOUSEWHEEL, 0, 0);
    SendMessageW(hwnd, WM_MENU_ITEM_CHOSEN, 0, 0);
    EXPECT_TRUE(window.Saw(TestWindow::kAnswered));
    EXPECT_TRUE(window.Saw(WM_MOUSEWHEEL));        // its handler leaves it unhandled
    EXPECT_FALSE(window.Saw(WM_MENU_ITEM_CHOSEN)); // ends at its handler
    EXPECT_FALSE(window.Saw(WM_NCHITTEST));
    EXPECT_FALSE(window.Saw(WM_NCPAINT));
    EXPECT_FALSE(window.Saw(WM_NCCALCSIZE));
    EXPECT_FALSE(window.Saw(WM_CREATE));
}

// Six types are sent and three arrive. "Click" fails on its capital letter, since the comparison
// is exact, and the last two types have no recording hook in TestWindow. The list also fixes the
// order of arrival.
TEST_F(WindowImplBaseTest, NotificationsReachTheHookOfTheirExactType) {
    TestWindow window;
    window.Open();
    CPaintManagerUI& manager = window.GetPaintManager();
    CControlUI* ok = manager.FindControl(u"ok");
    for (const std::u16string_view type :
         {u"click", u"Click", u"itemdbclick", u"mouseenter", u"rbtn_richedit", u"killfocus"})
        manager.SendNotify(ok, type);
    const std::vector<std::string> expected = {"click:ok", "dbl:ok", "enter:ok"};
    EXPECT_EQ(window.hooks, expected);
}

TEST_F(WindowImplBaseTest, AMarkupResourceIsNamedByTheNumberInTheSkinFile) {
    // The span registered below does not own its bytes. Being static, the text stays valid until
    // TearDown has cleared the resource table.
    static const std::string markup =
        "<Window><VerticalLayout><Button name=\"ok\"/></VerticalLayout></Window>";
    resources::Register(
        u"xml", MAKEINTRESOURCEW(300),
        std::span(reinterpret_cast<const std::uint8_t*>(markup.data()), markup.size()));
    TestWindow window;
    window.source = FromMarkupResource;
    // Under this source the field is read as a number, so "300" finds the resource registered with
    // id 300 and is not parsed as markup.
    window.file = u"300";
    window.Open();
    EXPECT_EQ(window.skinReady, 1);
    EXPECT_NE(window.GetPaintManager().FindControl(u"ok"), nullptr);
}

TEST_F(WindowImplBaseTest, AMissingOrEmptyPackageResourceEndsTheProcessWithCodeOne) {
    static const std::uint8_t nothing[1] = {};
    // An array needs at least one element, so the empty resource is made by a span of length 0
    // over it. The id is registered, which sets this case apart from id 8, which is not.
    resources::Register(u"ZIPRES", MAKEINTRESOURCEW(7), std::span(nothing, std::size_t{0}));
    const LPCWSTR ids[] = {u"", MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(8)};
    for (const LPCWSTR id : ids) {
        // The statement runs in a child process, so the exit ends only the child and the loop can
        // go on to the next id.
        EXPECT_EXIT(
            {
                TestWindow window;
                window.source = FromPackageResource;
                window.resourceId = id;
                window.Open();
            },
            ::testing::ExitedWithCode(1), "");
    }
}

TEST_F(WindowImplBaseTest, ASkinThatCannotBeBuiltEndsTheProcessWithCodeOne) {
    struct Case {
        int source;
        std::u16string_view file;
    };
    // The last row does not fail for its number alone, as source 7 builds a skin in a later test;
    // its Window holds no control. The other rows fail on badly nested tags, a file that is not
    // there, a resource that cannot be found and a package that cannot supply the skin.
    const Case cases[] = {
        {FromFolder, u"<Window><Label></Button></Window>"},
        {FromFolder, u"missing.xml"},
        {FromMarkupResource, u"abc"}, // id 0 names no resource
        {FromPackageFile, u"QrcodeWnd.xml"},
        {99, u"<Window></Window>"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                TestWindow window;
                window.source = c.source;
                window.file = c.file;
                window.Open();
            },
            ::testing::ExitedWithCode(1), "")
            << Utf16ToUtf8(c.file);
    }
}

TEST_F(WindowImplBaseTest, ASkinFailureSaysWhyOnStandardErrorWhenAsked) {
    struct Case {
        int source;
        std::u16string_view file;
        const char* line;
    };
    // The last row shows two steps: an unknown element is only left out with a warning, but it was
    // the sole content, so the Window is left without a control and the build still fails.
    const Case cases[] = {
        {FromFolder, u"<Window><Label></Button></Window>",
         "vellora: warning: markup: markup text: Unmatched closing tag at \"></Window>\""},
        {FromFolder, u"missing.xml", "vellora: warning: markup: missing.xml: not found"},
        {FromPackageResource, u"QrcodeWnd.xml",
         "vellora: error: skin: the skin package resource is missing or empty"},
        {FromFolder, u"<Window><Frobnicate/></Window>",
         "vellora: warning: markup: unknown element <Frobnicate> left out"},
    };
    for (const Case& c : cases) {
        // The variable is set inside the child, so the environment of the other tests is
        // untouched. The match is on a substring, which allows further lines on standard error.
        EXPECT_EXIT(
            {
                setenv("VELLORA_DEBUG", "warning", 1);
                TestWindow window;
                window.source = c.source;
                window.file = c.file;
                window.resourceId = MAKEINTRESOURCEW(9);
                window.Open();
            },
            ::testing::ExitedWithCode(1), ::testing::HasSubstr(c.line))
            << c.line;
    }
}

TEST_F(WindowImplBaseTest, ASkinFailureIsSilentByDefault) {
    // Unset in the child, so that a value inherited from the developer's shell cannot make the
    // failure speak.
    EXPECT_EXIT(
        {
            unsetenv("VELLORA_DEBUG");
            TestWindow window;
            window.source = FromFolder;
            window.file = u"missing.xml";
            window.Open();
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("vellora:")));
}

// An unlisted source number does not stop the build as long as the skin field holds usable markup.
TEST_F(WindowImplBaseTest, MarkupTextIsBuiltUnderEverySourceButTheResourceOne) {
    TestWindow window;
    window.source = 7; // treated as a folder
    window.Open();
    EXPECT_EQ(window.skinReady, 1);
}

TEST_F(WindowImplBaseTest, TheFirstWindowFixesTheResourcePath) {
    TestWindow first;
    first.folder = u"first";
    first.Open();
    const UiString& path = GetResourcePath();
    EXPECT_TRUE(path.ends_with(u"first/")) << Utf16ToUtf8(path);
    // The path is made of the instance path, the window's folder and a closing slash, here ending
    // in "first/".
    EXPECT_EQ(path, GetInstancePath() + u"first/");
    TestWindow second;
    second.folder = u"second";
    second.Open();
    EXPECT_EQ(GetResourcePath(), path);
}

// Both keys wait in the queue before the loop starts, Return in front. The window has to survive
// Return for Esc to be the key that gives code 1.
TEST_F(WindowImplBaseTest, EscapeClosesWithCodeOneAndReturnIsLeftAlone) {
    TestWindow window;
    window.Open();
    PostMessageW(window.GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(window.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(window.RunModal(), 1u);
    EXPECT_FALSE(IsWindow(window.GetHWND()));
    EXPECT_EQ(window.destroyed, 1);
    // The window object lives on after its native window, and its handle has to be cleared by
    // then.
    EXPECT_EQ(window.GetHWND(), nullptr);
}

// The close is posted and not carried out at once, so calling it before RunModal is fine: the loop
// finds the message and returns its code, 7.
TEST_F(WindowImplBaseTest, RunModalReturnsThePostedCloseCode) {
    TestWindow window;
    window.Open();
    window.CloseWithCode(7);
    EXPECT_EQ(window.RunModal(), 7u);
    // Closing a window that is gone posts nothing.
    window.CloseWithCode(3);
    MSG msg{};
    // Both ends of the filter are WM_CLOSE, so other messages still in the queue do not count.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

// Gives 0 where Esc gives 1, so a caller can tell the two ways of closing apart.
TEST_F(WindowImplBaseTest, TheSystemCloseCommandClosesWithCodeZero) {
    TestWindow window;
    window.Open();
    PostMessageW(window.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(window.RunModal(), 0u);
    EXPECT_EQ(window.destroyed, 1);
}

// The modal loop takes the quit message out of the queue, so it has to post it again with its
// code, 5, or the outer loop would not learn that the program is ending. The window itself stays
// open and RunModal gives 0.
TEST_F(WindowImplBaseTest, RunModalPassesTheQuitMessageOn) {
    TestWindow window;
    window.Open();
    PostQuitMessage(5);
    EXPECT_EQ(window.RunModal(), 0u);
    EXPECT_TRUE(IsWindow(window.GetHWND()));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
}

// The owner is disabled by hand, as it would be under a modal window. RunModal has to enable it
// again even though its own window is already gone, and must not wait for a message, because none
// is coming.
TEST_F(WindowImplBaseTest, AWindowClosedBeforeTheLoopReturnsAtOnce) {
    TestWindow owner;
    owner.Open();
    TestWindow window;
    window.Open(owner.GetHWND());
    EnableWindow(owner.GetHWND(), FALSE);
    DestroyWindow(window.GetHWND());
    EXPECT_EQ(window.RunModal(), 0u);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
}

TEST_F(WindowImplBaseTest, AfterDestructionThePaintManagerHoldsNoReferences) {
    TestWindow window;
    window.Open();
    CPaintManagerUI& manager = window.GetPaintManager();
    // Focus is set first so that the manager really holds a reference to a control, which
    // destruction then has to drop.
    manager.FindControl(u"ok")->SetFocus();
    const HWND hwnd = window.GetHWND();
    DestroyWindow(hwnd);
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(manager.FindControl(u"ok"), nullptr);
    // Had the window still been registered for notifications, this would have recorded "click:-".
    manager.SendNotify(nullptr, u"click");
    EXPECT_TRUE(window.hooks.empty());
}

TEST_F(WindowImplBaseTest, CentringKeepsTheWindowInsideTheWorkArea) {
    struct Case {
        int width, height;
        LONG x, y;
    };
    // The screen of the test driver is 1920 x 1080, all of it work area.
    const Case cases[] = {
        {250, 150, 835, 465},
        {1920, 150, 0, 465},
        {251, 151, 835, 465}, // odd sizes: each half truncated
    };
    for (const Case& c : cases) {
        TestWindow window;
        window.file = u"<Window size=\"" + Utf8ToUtf16(std::to_string(c.width)) + u"," +
                      Utf8ToUtf16(std::to_string(c.height)) + u"\"><Control/></Window>";
        window.Open();
        window.CentreOnOwner();
        RECT rect{};
        GetWindowRect(window.GetHWND(), &rect);
        EXPECT_EQ(rect.left, c.x) << c.width;
        EXPECT_EQ(rect.top, c.y) << c.width;
        EXPECT_EQ(rect.right - rect.left, c.width);
    }
}

// The owner covers 400 x 300 from 100,100, so its centre is 300,250, and half of the window's 250
// x 150 is taken off that. Once the owner is minimised its position is of no use, and the window
// goes to the middle of the work area, at 835.
TEST_F(WindowImplBaseTest, CentringFollowsTheOwnerUnlessItIsMinimised) {
    TestWindow owner;
    owner.file = u"<Window size=\"400,300\"><Control/></Window>";
    owner.Open();
    // SWP_NOSIZE makes the two zeros after the position count for nothing, so the skin's size
    // stays.
    SetWindowPos(owner.GetHWND(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    TestWindow window;
    window.Open(owner.GetHWND());
    window.CentreOnOwner();
    RECT rect{};
    GetWindowRect(window.GetHWND(), &rect);
    EXPECT_EQ(rect.left, 300 - 125);
    EXPECT_EQ(rect.top, 250 - 75);
    ShowWindow(owner.GetHWND(), SW_MINIMIZE);
    window.CentreOnOwner();
    GetWindowRect(window.GetHWND(), &rect);
    EXPECT_EQ(rect.left, 835);
}

TEST_F(WindowImplBaseTest, TopmostAndShowingFollowTheirArguments) {
    TestWindow window;
    window.Open();
    // Checked first, so that the later results are known to come from SetTopmost and not from
    // creation.
    EXPECT_FALSE(window.IsTopmost());
    EXPECT_TRUE(window.SetTopmost(true));
    EXPECT_TRUE(window.IsTopmost());
    window.SetTopmost(false);
    EXPECT_FALSE(window.IsTopmost());
    window.ShowNative(false);
    EXPECT_FALSE(IsWindowVisible(window.GetHWND()));
    window.ShowNative(true, false);
    EXPECT_TRUE(IsWindowVisible(window.GetHWND()));
}

} // namespace
} // namespace DuiLib
