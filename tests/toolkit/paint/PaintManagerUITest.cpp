// The paint manager on a real window: mouse and keyboard routing, focus notifications, Tab
// order, hit testing, the tables of named controls and images, and the message-loop filters.
#include "toolkit/paint/PaintManagerUI.h"

#include "toolkit/controls/ContainerUI.h"
#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/markup/SkinFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;

// A window whose procedure hands every message to its paint manager first.
class Host {
public:
    // The manager is bound to the window before the markup is built, because the builder is handed
    // that manager. Empty markup leaves the manager with no attached tree.
    explicit Host(std::u16string_view markup, DWORD style = WS_POPUP | WS_VISIBLE) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Host::Procedure;
        wc.lpszClassName = u"PaintManagerTestHost";
        // Each host registers the same class name again and the result is ignored: once the class
        // exists the call fails, and the earlier registration serves every later window.
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, u"host", style, 10, 10, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
        // Messages sent during CreateWindowExW arrive before this line, find a null pointer and
        // take the default path. From here on the window holds this object's address, so a Host
        // must not be copied or moved.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        manager.Init(hwnd);
        if (!markup.empty()) {
            CDialogBuilder builder;
            manager.AttachDialog(
                builder.Create(CDialogBuilder::Source::Markup(markup), nullptr, &manager));
        }
    }
    // Clearing the pointer first sends the messages raised by DestroyWindow to the default
    // procedure instead of the manager. The manager is a member, so it is destroyed only after
    // this body, when the window is already gone.
    ~Host() {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }

    // SendMessageW returns only after the message is handled, so the effects of press and release
    // can be checked as soon as this returns. The release carries no MK_LBUTTON because the button
    // is up by then.
    void Click(POINT at) {
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    // The name must exist in the tree, as the lookup is dereferenced unchecked. The result is in
    // client coordinates, which the mouse messages expect.
    POINT CentreOf(std::u16string_view name) const {
        const RECT r = manager.FindControl(name)->GetPos();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    CPaintManagerUI manager;
    HWND hwnd = nullptr;

private:
    // Static because a window class takes a plain function pointer; the Host is recovered from the
    // window's user data. A true return from MessageHandler means the message is finished and its
    // answer is in result. Anything else goes on to DefWindowProcW.
    static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        LRESULT result = 0;
        if (self != nullptr && self->manager.MessageHandler(msg, wParam, lParam, result))
            return result;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

// Logs notifications as "type:sender", for example "click:one", in order of arrival, with "-"
// standing in when there is no sender. Tests compare the whole log, so an extra or reordered
// notification fails them too.
class Recorder : public INotifyUI {
public:
    void ReceiveNotification(TNotifyUI& msg) override {
        // The mouse's comings and goings have tests of their own.
        if (msg.type == u"mouseenter" || msg.type == u"mouseleave")
            return;
        log.push_back(Utf16ToUtf8(msg.type) + ":" +
                      (msg.sender != nullptr ? Utf16ToUtf8(msg.sender->GetName()) : "-"));
    }
    std::vector<std::string> log;
};

// The fixed heights put the field at 0 to 50 and the button row at 50 to 90 from the top of the
// client area. wanttab="false" makes the field give Tab up for focus movement.
constexpr std::u16string_view kForm =
    u"<Window><VerticalLayout name=\"root\">"
    u"<RichEdit name=\"field\" height=\"50\" wanttab=\"false\"/>"
    u"<HorizontalLayout height=\"40\"><Button name=\"one\"/><Button name=\"two\"/>"
    u"<Label name=\"label\"/></HorizontalLayout>"
    u"<Edit name=\"edit\" height=\"30\"/>"
    u"</VerticalLayout></Window>";

TEST(PaintManagerUITest, AttachedTreeFillsTheClientArea) {
    Host host(kForm);
    const RECT root = host.manager.GetRoot()->GetPos();
    // A WS_POPUP window without a border style has no frame, so the client area is the full 300 by
    // 200 passed at creation.
    EXPECT_EQ(root.right - root.left, 300);
    EXPECT_EQ(root.bottom - root.top, 200);
    const RECT field = host.manager.FindControl(u"field")->GetPos();
    EXPECT_EQ(field.bottom - field.top, 50);
}

TEST(PaintManagerUITest, AClickFocusesThenClicksOnRelease) {
    Host host(kForm);
    Recorder recorder;
    host.manager.AddNotifier(&recorder);
    host.manager.FindControl(u"field")->SetFocus();
    host.Click(host.CentreOf(u"one"));
    // The first entry comes from the direct SetFocus call, the next two from the press and the
    // last from the release. The old control hears of its loss before the new one hears of its
    // gain.
    const std::vector<std::string> expected = {"setfocus:field", "killfocus:field", "setfocus:one",
                                               "click:one"};
    EXPECT_EQ(recorder.log, expected);
    EXPECT_EQ(host.manager.GetFocus(), host.manager.FindControl(u"one"));
}

TEST(PaintManagerUITest, APressReleasedOutsideTheButtonIsNoClick) {
    Host host(kForm);
    Recorder recorder;
    host.manager.AddNotifier(&recorder);
    const POINT one = host.CentreOf(u"one");
    const POINT two = host.CentreOf(u"two");
    SendMessageW(host.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(one.x, one.y));
    SendMessageW(host.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(two.x, two.y));
    SendMessageW(host.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(two.x, two.y));
    // The press alone moves the focus, so "one" has it although no click follows. "two" saw only
    // the release and gets neither focus nor click.
    const std::vector<std::string> expected = {"setfocus:one"};
    EXPECT_EQ(recorder.log, expected);
}

TEST(PaintManagerUITest, ClickingALabelKeepsTheFocusWhereItIs) {
    Host host(kForm);
    host.manager.FindControl(u"field")->SetFocus();
    host.Click(host.CentreOf(u"label"));
    EXPECT_EQ(host.manager.GetFocus(), host.manager.FindControl(u"field"));
}

TEST(PaintManagerUITest, TabMovesTheFocusInTreeOrderAndWraps) {
    Host host(kForm);
    Recorder recorder;
    host.manager.AddNotifier(&recorder);
    std::vector<std::u16string> order;
    // The form has four stops, so the fifth Tab shows the wrap. The label is passed over, and with
    // nothing focused the first Tab lands on the field.
    for (int i = 0; i < 5; ++i) {
        SendMessageW(host.hwnd, WM_KEYDOWN, VK_TAB, 0);
        // A real message loop would produce this character after the key press. It arrives once
        // the focus has moved, so in the first and last rounds the field is the control that could
        // wrongly take it.
        SendMessageW(host.hwnd, WM_CHAR, u'\t', 0);
        order.push_back(host.manager.GetFocus()->GetName());
    }
    const std::vector<std::u16string> expected = {u"field", u"one", u"two", u"edit", u"field"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(recorder.log[1], "killfocus:field");
    // The tab characters went to no control.
    EXPECT_EQ(host.manager.FindControl(u"field")->GetText(), u"");
}

// Without wanttab="false" the field keeps Tab for itself. The x typed afterwards proves that the
// focus did not move between the two characters.
TEST(PaintManagerUITest, AFieldThatWantsTabTypesIt) {
    Host host(u"<Window><VerticalLayout><RichEdit name=\"field\"/><Button name=\"b\"/>"
              u"</VerticalLayout></Window>");
    host.manager.FindControl(u"field")->SetFocus();
    SendMessageW(host.hwnd, WM_KEYDOWN, VK_TAB, 0);
    SendMessageW(host.hwnd, WM_CHAR, u'\t', 0);
    SendMessageW(host.hwnd, WM_CHAR, u'x', 0);
    EXPECT_EQ(host.manager.GetFocus()->GetName(), u"field");
    EXPECT_EQ(host.manager.GetFocus()->GetText(), u"\tx");
}

TEST(PaintManagerUITest, FindControlAtAPointGivesTheTopmostVisibleControl) {
    Host host(u"<Window><VerticalLayout name=\"root\">"
              u"<Container name=\"box\" height=\"100\"><Label name=\"under\"/>"
              u"<Label name=\"over\"/><Label name=\"cover\" cover=\"true\"/></Container>"
              u"<Container name=\"plain\"><Label name=\"hidden\" visible=\"false\"/></Container>"
              u"</VerticalLayout></Window>");
    // The box covers the top 100 pixels, so y = 50 falls in it and y = 150 in the container below.
    // Among overlapping children the later one wins, a hidden one is skipped, and a point over no
    // child gives the container itself.
    EXPECT_EQ(host.manager.FindControl(POINT{50, 50})->GetName(), u"cover");
    host.manager.FindControl(u"cover")->SetVisible(false);
    EXPECT_EQ(host.manager.FindControl(POINT{50, 50})->GetName(), u"over");
    EXPECT_EQ(host.manager.FindControl(POINT{50, 150})->GetName(), u"plain");
    EXPECT_EQ(host.manager.FindControl(POINT{500, 500}), nullptr);
}

TEST(PaintManagerUITest, ARemovedControlLeavesNoReference) {
    Host host(kForm);
    CControlUI* one = host.manager.FindControl(u"one");
    one->SetFocus();
    // Makes the button the hovered control as well as the focused one, so removal has both
    // references to clear. y = 60 lies inside the button row.
    SendMessageW(host.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(host.CentreOf(u"one").x, 60));
    auto* row = static_cast<CContainerUI*>(one->GetParent());
    // The pointer is not used after this line; the checks that follow go by name or through the
    // manager.
    ASSERT_TRUE(row->Remove(one));
    EXPECT_EQ(host.manager.FindControl(u"one"), nullptr);
    EXPECT_EQ(host.manager.GetFocus(), nullptr);
    // Input that would have gone to it finds nothing dangling.
    SendMessageW(host.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 60));
    SendMessageW(host.hwnd, WM_KEYDOWN, VK_SPACE, 0);
}

TEST(PaintManagerUITest, TheFirstControlOfANameStaysInTheTable) {
    Host host(u"<Window><VerticalLayout><Label name=\"twin\" text=\"first\"/>"
              u"<Label name=\"twin\" text=\"second\"/></VerticalLayout></Window>");
    EXPECT_EQ(host.manager.FindControl(u"twin")->GetText(), u"first");
    // Lookup is case-sensitive, so a different capital is a different name.
    EXPECT_EQ(host.manager.FindControl(u"Twin"), nullptr);
}

TEST(PaintManagerUITest, TheSizeAttributeResizesOnlyWhileNoTreeIsAttached) {
    Host host(u"<Window size=\"250,150\" mininfo=\"200,100\" maxinfo=\"0,400\">"
              u"<Control/></Window>");
    RECT window{};
    GetWindowRect(host.hwnd, &window);
    // The size applies because the builder reads it while creating the tree, before AttachDialog
    // receives the result. The later SetInitSize call meets an attached tree and changes nothing.
    EXPECT_EQ(window.right - window.left, 250);
    EXPECT_EQ(window.bottom - window.top, 150);
    host.manager.SetInitSize(400, 400);
    GetWindowRect(host.hwnd, &window);
    EXPECT_EQ(window.right - window.left, 250);

    MINMAXINFO info{};
    // Filled with a recognisable value so that a field the handler leaves alone can be told from
    // one it writes.
    info.ptMaxTrackSize = POINT{9999, 9999};
    LRESULT result = 0;
    host.manager.MessageHandler(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), result);
    EXPECT_EQ(info.ptMinTrackSize.x, 200);
    EXPECT_EQ(info.ptMinTrackSize.y, 100);
    EXPECT_EQ(info.ptMaxTrackSize.x, 9999); // 0 or less is ignored
    EXPECT_EQ(info.ptMaxTrackSize.y, 400);
}

TEST(PaintManagerUITest, WindowAttributesAreReadable) {
    Host host(
        u"<Window caption=\"0,0,0,32\" sizebox=\"4,4,6,6\" roundcorner=\"2,2\" "
        u"showshadow=\"true\" shadowcorner=\"23,13,23,33\" mine=\"kept\"><Control/></Window>");
    // The rectangle attributes list left, top, right, bottom. The sides checked here differ from
    // others in the same list, so a mixed-up order would show.
    EXPECT_EQ(host.manager.GetCaptionRect().bottom, 32);
    EXPECT_EQ(host.manager.GetSizeBox().right, 6);
    EXPECT_EQ(host.manager.GetRoundCorner().cx, 2);
    EXPECT_TRUE(host.manager.GetShadow().show);
    EXPECT_EQ(host.manager.GetShadow().corner.bottom, 33);
    // An attribute the window does not know is kept under its name. The lookup returns a pointer,
    // which must be non-null before the next line reads it.
    ASSERT_NE(host.manager.GetWindowCustomAttribute(u"mine"), nullptr);
    EXPECT_EQ(*host.manager.GetWindowCustomAttribute(u"mine"), u"kept");
}

TEST(PaintManagerUITest, WindowInitComesWithTheFirstPaint) {
    Host host(kForm);
    Recorder recorder;
    host.manager.AddNotifier(&recorder);
    // UpdateWindow paints only if something is invalid, so each round invalidates first. Two
    // paints with a single log entry show that the notification is not repeated.
    InvalidateRect(host.hwnd, nullptr, FALSE);
    UpdateWindow(host.hwnd);
    InvalidateRect(host.hwnd, nullptr, FALSE);
    UpdateWindow(host.hwnd);
    const std::vector<std::string> expected = {"windowinit:root"};
    EXPECT_EQ(recorder.log, expected);
}

TEST(PaintManagerUITest, AsyncNotificationsWaitForTheLoop) {
    Host host(kForm);
    // Gets the first paint over before the recorder listens; otherwise its windowinit would turn
    // up in the log.
    UpdateWindow(host.hwnd);
    Recorder recorder;
    host.manager.AddNotifier(&recorder);
    // The last argument makes the notification asynchronous, so the one sent after it is delivered
    // first.
    host.manager.SendNotify(host.manager.FindControl(u"one"), u"later", 0, 0, true);
    host.manager.SendNotify(host.manager.FindControl(u"two"), u"now");
    EXPECT_EQ(recorder.log, std::vector<std::string>{"now:two"});
    MSG msg{};
    // Takes posted messages until none are left and does not block, unlike GetMessageW.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    const std::vector<std::string> expected = {"now:two", "later:one"};
    EXPECT_EQ(recorder.log, expected);
}

// Records each message offered to it, and take decides whether it claims them or lets them pass.
class KeyFilter : public IMessageFilterUI {
public:
    explicit KeyFilter(bool take) : m_take(take) {}
    LRESULT FilterMessage(UINT msg, WPARAM, LPARAM, bool& handled) override {
        seen.push_back(msg);
        handled = m_take;
        return 0;
    }
    std::vector<UINT> seen;

private:
    bool m_take;
};

TEST(PaintManagerUITest, TranslateMessageOffersMessagesToTheirWindowsFilters) {
    Host first(kForm);
    Host second(kForm);
    KeyFilter looking(false);
    KeyFilter taking(true);
    first.manager.AddPreMessageFilter(&looking);
    second.manager.AddPreMessageFilter(&taking);
    const MSG toFirst{first.hwnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // TranslateMessage is static and picks the manager by the message's window. A filter that only
    // looks leaves the result false, so the message would go on to be dispatched.
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&toFirst));
    EXPECT_EQ(looking.seen, std::vector<UINT>{WM_KEYDOWN});
    EXPECT_TRUE(taking.seen.empty());
    const MSG toSecond{second.hwnd, WM_CHAR, u'a', 0, 0, {}};
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&toSecond));
    second.manager.RemovePreMessageFilter(&taking);
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&toSecond));
}

TEST(PaintManagerUITest, TheImageTablesOwnTheirBitmaps) {
    const auto bitmap = [] {
        BITMAPINFO info{};
        // The negative height makes the 4 by 4 bitmap top-down.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    };
    // The count covers the whole process, so the test compares against a starting value.
    const int before = gdi::CountLiveObjects().bitmaps;
    {
        Host host(kForm);
        ASSERT_NE(host.manager.AddImage(u"own", bitmap(), 4, 4, false), nullptr);
        ASSERT_NE(host.manager.AddImage(u"own", bitmap(), 4, 4, false), nullptr); // replaces
        ASSERT_NE(host.manager.AddImage(u"common", bitmap(), 4, 4, false, true), nullptr);
        EXPECT_EQ(host.manager.AddImage(u"", bitmap(), 4, 4, false), nullptr);
        // Four bitmaps were handed over and two remain. The replaced one and the one refused for
        // its empty name are both deleted, so ownership passes to the manager even when AddImage
        // returns null.
        EXPECT_EQ(gdi::CountLiveObjects().bitmaps, before + 2);

        Host other(kForm);
        // "own" belongs to the first window's table, while the final true put "common" in a table
        // that every manager sees. Removal needs the same flag: without it only the window's own
        // table is searched.
        EXPECT_EQ(other.manager.GetImage(u"own"), nullptr);
        EXPECT_NE(other.manager.GetImage(u"common"), nullptr);
        EXPECT_FALSE(host.manager.RemoveImage(u"common"));
        EXPECT_TRUE(host.manager.RemoveImage(u"common", true));
        EXPECT_FALSE(host.manager.RemoveImage(u"never"));
        EXPECT_EQ(gdi::CountLiveObjects().bitmaps, before + 1);
    }
    // The window's table went with its manager.
    EXPECT_EQ(gdi::CountLiveObjects().bitmaps, before);
}

TEST(PaintManagerUITest, MissingSkinImagesLoadAsNothing) {
    ResetForTests();
    Host host(kForm);
    // A missing file and an empty name both give null, so callers have to check before using the
    // image.
    EXPECT_EQ(host.manager.GetImageEx(u"com/none.png"), nullptr);
    EXPECT_EQ(host.manager.GetImageEx(u""), nullptr);
}

} // namespace
} // namespace DuiLib
