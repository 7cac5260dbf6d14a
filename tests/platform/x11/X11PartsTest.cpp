// The x11 driver's parts through their own interfaces, each against an X server of the test's.
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11Clipboard.h"
#include "platform/drivers/x11/X11Drop.h"
#include "platform/drivers/x11/X11InputMethod.h"
#include "platform/drivers/x11/X11MessageBox.h"
#include "platform/drivers/x11/X11Stacking.h"
#include "platform/win32.h"
#include "tests/platform/support/Xvfb.h"

#include <gtest/gtest.h>

// Xlib's macros come last, after every header that could meet them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

using namespace win32;
using x11::XId;

namespace {

// Waits on the connection alone; what does not match goes to onOther, and meanwhile runs at
// each turn, if set.
class TestWaiter : public x11::EventWaiter {
public:
    explicit TestWaiter(Display* display) : m_display(display) {}
    std::function<void(const XEvent&)> onOther;
    std::function<void()> meanwhile;

    // Drains the queue in turns until match accepts an event or the time runs out. Each event is
    // read straight into out, so after a false return it may hold the last event that did not
    // match. With a timeout of 0 the loop is not entered, and even an event already queued is not
    // looked at.
    bool WaitForEvent(bool (*match)(const XEvent&, void*), void* context, int timeoutMs,
                      XEvent& out) override {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Requests still in Xlib's output buffer would otherwise not reach the server before the
        // wait for their answers begins.
        XFlush(m_display);
        while (std::chrono::steady_clock::now() < deadline) {
            // Runs before the queue is read, so an answer it gives through another connection can
            // be picked up in this turn or the next.
            if (meanwhile)
                meanwhile();
            while (XPending(m_display) > 0) {
                XNextEvent(m_display, &out);
                if (match(out, context))
                    return true;
                if (onOther)
                    onOther(out);
            }
            // Polled after the queue is drained, because poll sees the socket and not the events
            // Xlib has already read from it. The 10 ms limit brings the loop back to meanwhile,
            // whose own connection cannot wake this poll.
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, 10);
        }
        return false;
    }

private:
    Display* m_display;
};

// Tells the requestor that its conversion is in the property it named.
void Answer(Display* display, const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = request.property;
    reply.xselection.time = request.time;
    // With NoEventMask the event goes to the client that created the requestor window, whatever
    // events that client selected.
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    // The answering connection may have nothing more to send for a while; unflushed, the reply
    // could stay in its buffer until the requestor gives up.
    XFlush(display);
}

// GoogleTest builds a new fixture for each test, so window stacks, selections and properties start
// fresh on a server of their own.
class X11PartsTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the bodies use display
        // without checking it again.
        ASSERT_NE(display, nullptr) << "Xvfb did not start";
        root = DefaultRootWindow(display);
    }

    // Makes an unmapped child of the root. Even with a mask of 0 it can receive events sent with
    // NoEventMask, which is how the drop test's source gets its replies.
    Window CreateWindow(long eventMask = 0) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = eventMask;
        return XCreateWindow(display, root, 0, 0, 100, 100, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWEventMask, &attributes);
    }

    // The windows in the root's stacking order, top first.
    std::vector<Window> TopFirst(const std::vector<Window>& windows) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, root, &rootReturn, &parent, &children, &count);
        std::vector<Window> order;
        // XQueryTree lists children bottom first, so the walk goes backwards: children a, b, c
        // give c, b, a. Testing i before the decrement lets a count of 0 end the loop at once
        // without wrapping the unsigned index.
        for (unsigned i = count; i-- > 0;)
            if (std::find(windows.begin(), windows.end(), children[i]) != windows.end())
                order.push_back(children[i]);
        if (children)
            XFree(children);
        return order;
    }

    // Returns at most 64 values. A property that is absent or not of format 32 gives an empty
    // vector, which the drop test uses to see that one was removed.
    std::vector<unsigned long> Property32(Window window, Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, property, 0, 64, False, AnyPropertyType, &type, &format,
                           &count, &left, &data);
        std::vector<unsigned long> values;
        // Xlib hands out format 32 items as C longs, even where a long has 64 bits, so the data is
        // read as unsigned long and not as a 32-bit type.
        if (data && format == 32)
            values.assign(reinterpret_cast<unsigned long*>(data),
                          reinterpret_cast<unsigned long*>(data) + count);
        if (data)
            XFree(data);
        return values;
    }

    // Builds a key press without sending it; the tests pass it directly to the code under test.
    // The keycode names the physical key alone, so a capital letter needs ShiftMask in state.
    XEvent Key(Window window, KeySym symbol, unsigned state = 0) {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = root;
        event.xkey.state = state;
        event.xkey.keycode = XKeysymToKeycode(display, symbol);
        return event;
    }

    // Must stay declared before display, whose initialiser calls it: members are initialised in
    // the order of their declaration.
    vellora::testing::Xvfb server;
    Display* display = server.Connection();
    Window root = 0;
    x11::ScreenScale scale;
};

// Message boxes

struct FakeOwners : x11::MessageBoxOwners {
    XId OwnerWindow(HWND) override { return 0; }
    // The fixed 1280 by 800 area is the one the centring check in the message box test calculates
    // with.
    RECT PlaceAround(HWND) override { return {0, 0, 1280, 800}; }
    void SetClassHint(XId) override {}
    void ReturnFocus(HWND) override {}
    bool WindowManagerRuns() const override { return false; }
};

struct BoxKeys {
    // Shown by SCOPED_TRACE when a check in this case fails.
    const char* name;
    // Pressed in order. The last key must end the box and the ones before it must not, since the
    // test checks before each press that the box is still open.
    std::vector<KeySym> keys;
    int result;
};

TEST_F(X11PartsTest, MessageBoxIsACentredDialogThatAKeyEndsWithItsButton) {
    // Focus starts on OK, the first of two buttons. One Tab moves it to Cancel and a second
    // returns it to OK; Left from OK wraps to Cancel. Return, keypad Enter and space press the
    // focused button, while Escape gives IDCANCEL wherever the focus is.
    const BoxKeys cases[] = {
        {"Enter presses the first button", {XK_Return}, IDOK},
        {"Escape cancels", {XK_Escape}, IDCANCEL},
        {"Tab moves to the second button", {XK_Tab, XK_Return}, IDCANCEL},
        {"Tab wraps round, space presses", {XK_Tab, XK_Tab, XK_space}, IDOK},
        {"Left from the first goes to the last", {XK_Left, XK_KP_Enter}, IDCANCEL},
    };
    const auto atoms = x11::InternAtoms(display, 0);
    ASSERT_NE(atoms, nullptr);
    FakeOwners owners;
    x11::MessageBoxes boxes(display, *atoms, scale, owners);
    // With no box open there is nothing to raise.
    EXPECT_FALSE(boxes.RaiseNewest());
    for (const BoxKeys& c : cases) {
        SCOPED_TRACE(c.name);
        const int number = boxes.Open(nullptr, u"文本", u"标题", MB_OKCANCEL);
        ASSERT_GT(number, 0);
        XSync(display, False);
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, root, &rootReturn, &parent, &children, &count);
        ASSERT_GT(count, 0u);
        // The last child is the topmost window, which is where a box just opened has to be. It is
        // read before XFree releases the list.
        const Window box = children[count - 1];
        XFree(children);
        EXPECT_TRUE(boxes.IsMessageBox(box));
        EXPECT_EQ(Property32(box, atoms->netWmWindowType),
                  std::vector<unsigned long>{atoms->typeDialog});
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, box, &attributes);
        // Integer division rounds the margin down, so a box 301 wide would belong at x = (1280 -
        // 301) / 2 = 489.
        EXPECT_EQ(attributes.x, (1280 - attributes.width) / 2);
        EXPECT_EQ(attributes.y, (800 - attributes.height) / 2);
        EXPECT_TRUE(boxes.RaiseNewest());

        for (KeySym key : c.keys) {
            EXPECT_FALSE(boxes.Ended(number));
            XEvent event = Key(box, key);
            EXPECT_TRUE(boxes.OnEvent(event));
        }
        // This first read after the end takes the result away, so it has to come before the check
        // that nothing is left.
        EXPECT_EQ(boxes.Ended(number), c.result);
        EXPECT_FALSE(boxes.Ended(number)) << "read once, then forgotten";
        EXPECT_FALSE(boxes.IsMessageBox(box));
    }
    // A key for a window that is not a message box must be reported as unhandled, even if it is
    // one a box would act on.
    XEvent other = Key(root, XK_Return);
    EXPECT_FALSE(boxes.OnEvent(other));
}

TEST_F(X11PartsTest, ClosedMessageBoxEndsWithItsCancelResult) {
    const auto atoms = x11::InternAtoms(display, 0);
    ASSERT_NE(atoms, nullptr);
    FakeOwners owners;
    x11::MessageBoxes boxes(display, *atoms, scale, owners);
    const int okCancel = boxes.Open(nullptr, u"a", u"b", MB_OKCANCEL);
    // Opened while the first box is still up: each keeps its own number and result.
    const int ok = boxes.Open(nullptr, u"a", u"b", MB_OK);
    boxes.Close(okCancel);
    boxes.Close(ok);
    EXPECT_EQ(boxes.Ended(okCancel), IDCANCEL);
    // MB_OK has no Cancel button, so closing such a box counts as pressing OK.
    EXPECT_EQ(boxes.Ended(ok), IDOK);
    EXPECT_FALSE(boxes.RaiseNewest());
}

// The drop target

struct DropCase {
    const char* name;
    // At most three, since the test copies them into the three type slots of one XdndEnter
    // message.
    std::vector<const char*> offered;
    std::string uriList;
    long status;   // XdndStatus: whether the drop would be taken
    long finished; // XdndFinished: whether it was
};

TEST_F(X11PartsTest, DropTargetTakesLocalFilesOfAUriListOnly) {
    // The status depends on the offered types alone, because the list is not read until the drop.
    // Another host's file is therefore accepted at first, status 1, and then refused, finished 0.
    // In the malformed case "%2" lacks its second hex digit, whereas "%20" in the first case is a
    // complete escape.
    const DropCase cases[] = {
        {"a local file", {"text/uri-list"}, "file:///tmp/a%20b\r\n", 1, 1},
        {"among other types", {"text/plain", "text/uri-list"}, "file://localhost/tmp/a\r\n", 1, 1},
        {"no uri-list offered", {"text/plain"}, "", 0, 0},
        {"another host's file", {"text/uri-list"}, "file://elsewhere.invalid/tmp/a\r\n", 1, 0},
        {"a comment only", {"text/uri-list"}, "# file:///tmp/a\r\n", 1, 0},
        {"a malformed escape", {"text/uri-list"}, "file:///tmp/a%2\r\n", 1, 0},
    };
    auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
    TestWaiter waiter(display);
    x11::DropTarget drop(display, scale, waiter);
    const Window target = CreateWindow();
    const Window source = CreateWindow();
    drop.Apply(target, true);
    EXPECT_EQ(Property32(target, atom("XdndAware")), std::vector<unsigned long>{5});
    // Removing the property withdraws the advertisement to sources. The messages below are still
    // answered, as they go to OnMessage directly.
    drop.Apply(target, false);
    EXPECT_TRUE(Property32(target, atom("XdndAware")).empty());

    std::string served;
    // Source and target share one connection, so the request for the list arrives in the very
    // queue the target is waiting on. The waiter passes it here to be served; otherwise the wait
    // would run out. served is captured by reference, so each case supplies its own list.
    waiter.onOther = [&](const XEvent& event) {
        if (event.type != SelectionRequest)
            return;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XChangeProperty(display, request.requestor, request.property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(served.data()),
                        static_cast<int>(served.size()));
        Answer(display, request);
    };
    auto message = [&](const char* type, long l1, long l2, long l3 = 0, long l4 = 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        // XDND messages from a source carry its window in l[0]; the target sends its replies
        // there.
        event.xclient.data.l[0] = static_cast<long>(source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        return event;
    };
    // What the target sent back to the source: data.l[1] of its reply of this type.
    auto reply = [&](const char* type) -> long {
        // The round trip brings every event the server sent before its answer into the local
        // queue, so the check below need not wait.
        XSync(display, False);
        XEvent event;
        while (XCheckTypedWindowEvent(display, source, ClientMessage, &event))
            if (event.xclient.message_type == atom(type))
                return event.xclient.data.l[1];
        // No case expects -1, so a missing reply cannot pass for a refusal.
        return -1;
    };
    // The server sends conversion requests to a selection's owner, so the source must own this one
    // before the first drop.
    XSetSelectionOwner(display, atom("XdndSelection"), source, CurrentTime);
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        served = c.uriList;
        // A slot left at 0 is None, meaning no type.
        long types[3] = {0, 0, 0};
        for (std::size_t i = 0; i < c.offered.size(); ++i)
            types[i] = static_cast<long>(atom(c.offered[i]));
        // The top byte of l[1] holds the protocol version, 5. Bit 0 is clear, which says that the
        // types all fit in this message.
        EXPECT_TRUE(drop.OnMessage(target, nullptr,
                                   message("XdndEnter", 5L << 24, types[0], types[1], types[2])));
        // The root position is packed as x in the high 16 bits and y in the low ones, here x = 10
        // and y = 20.
        EXPECT_TRUE(drop.OnMessage(target, nullptr, message("XdndPosition", 0, (10 << 16) | 20)));
        EXPECT_EQ(reply("XdndStatus"), c.status);
        // Sent even after a status of 0, to check that the target still reports the refusal with
        // XdndFinished.
        EXPECT_TRUE(drop.OnMessage(target, nullptr, message("XdndDrop", 0, CurrentTime)));
        EXPECT_EQ(reply("XdndFinished"), c.finished);
    }
    // After a leave, positions are refused until the next enter.
    drop.OnMessage(target, nullptr, message("XdndLeave", 0, 0));
    drop.OnMessage(target, nullptr, message("XdndPosition", 0, 0));
    EXPECT_EQ(reply("XdndStatus"), 0);
    // A client message outside the drag protocol must be left for the caller to handle.
    EXPECT_FALSE(drop.OnMessage(target, nullptr, message("WM_PROTOCOLS", 0, 0)));
}

// The input method

struct KeyText {
    KeySym symbol;
    unsigned state;
    const char* text;
};

TEST_F(X11PartsTest, KeysMakeTheirTextWithOrWithoutAnInputMethod) {
    const KeyText cases[] = {
        {XK_a, 0, "a"},
        {XK_a, ShiftMask, "A"},
        {XK_Return, 0, "\r"},
        {XK_Shift_L, 0, ""},
    };
    // Comes before Open because Xlib chooses an input method by the current locale.
    x11::InputMethod::SetUpLocale();
    x11::InputMethod method(display);
    EXPECT_FALSE(method.Tried());
    ASSERT_TRUE(method.Open());
    EXPECT_FALSE(method.Open()) << "opened once";
    EXPECT_TRUE(method.Tried());
    const Window window = CreateWindow(KeyPressMask);
    XIC context = method.CreateContext(window);
    ASSERT_NE(context, nullptr);
    for (const KeyText& c : cases) {
        SCOPED_TRACE(c.text);
        XEvent key = Key(window, c.symbol, c.state);
        EXPECT_EQ(x11::InputMethod::TextOf(context, key), c.text);
        // Built afresh, so that nothing the first call did to the event can affect the second.
        // Both paths must give the same text, and Shift alone gives none.
        key = Key(window, c.symbol, c.state);
        EXPECT_EQ(x11::InputMethod::TextOf(nullptr, key), c.text);
    }
    // An input context belongs to its input method, so it has to be destroyed before the method is
    // closed.
    XDestroyIC(context);
    method.Close();
}

// The window stack and geometry

TEST(X11Geometry, PositionsAndSizesAreClampedToWhatXCarries) {
    struct Case {
        RECT rect;
        int x, y;
        unsigned width, height;
    };
    // Sizes come from the edges before clamping: -39990 - (-40000) = 10, though x itself becomes
    // -32768. Zero and negative sizes, such as 39990 - 40000 = -10, become 1, since X refuses an
    // empty window. Positions are limited to the signed 16-bit range, and a width of 70000 to
    // 32767.
    const Case cases[] = {
        {{10, 20, 110, 70}, 10, 20, 100, 50},
        {{-40000, 0, -39990, 0}, -32768, 0, 10, 1},
        {{0, 40000, 5, 39990}, 0, 32767, 5, 1},
        {{0, 0, 70000, 10}, 0, 0, 32767, 10},
    };
    for (const Case& c : cases) {
        const x11::XGeometry g = x11::GeometryOf(c.rect);
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
    }
}

TEST_F(X11PartsTest, WindowStackPutsOursInOrderAboveOthersOrOnlyRaisesPopups) {
    // New windows go on top of their siblings, so the stack starts as other, c, b, a, top first.
    const Window a = CreateWindow();
    const Window b = CreateWindow();
    const Window c = CreateWindow();
    const Window other = CreateWindow();
    for (Window w : {a, b, c, other})
        XMapWindow(display, w);
    x11::WindowStack stack(display);
    auto order = [&](const std::vector<Window>& windows) {
        XSync(display, False);
        return TopFirst(windows);
    };

    // The first list is given top first. All three must rise above other, which started on top.
    stack.Restack({c, b, a}, {}, false);
    EXPECT_EQ(order({a, b, c, other}), (std::vector<Window>{c, b, a, other}));
    stack.Restack({b, c, a}, {}, false);
    EXPECT_EQ(order({a, b, c, other}), (std::vector<Window>{b, c, a, other}));

    // A new window on top of the same order is one raise: the others stay below another
    // program's window.
    const Window d = CreateWindow();
    XMapWindow(display, d);
    XRaiseWindow(display, other);
    // Before this call the order is other, d, b, c, a. The stack still knows b, c, a from the last
    // call, so d alone is raised. Restacking all four would have put other at the bottom.
    stack.Restack({d, b, c, a}, {}, false);
    const std::vector<Window> all{a, b, c, d, other};
    EXPECT_EQ(order(all), (std::vector<Window>{d, other, b, c, a}));

    // The windows keep their order in the list, so b ends above c, and both go above other.
    stack.RaiseTopmost({b, c});
    EXPECT_EQ(order(all), (std::vector<Window>{b, c, d, other, a}));

    // With a manager, ours that it stacks stay where it put them; popups go on top.
    stack.Restack({a, b, c, d}, {c}, true);
    // The order a, b, c, d passed in is not applied: c, the popup, moves from second place to the
    // top and the rest stay as they were.
    EXPECT_EQ(order(all), (std::vector<Window>{c, b, d, other, a}));
}

// The selections

TEST_F(X11PartsTest, ForeignTextIsReadWithCrLfAndASilentOwnerIsAskedOnce) {
    const auto atoms = x11::InternAtoms(display, 0);
    ASSERT_NE(atoms, nullptr);
    const Window helper = CreateWindow(PropertyChangeMask);
    unsigned long lastTime = 0;
    TestWaiter waiter(display);
    x11::Clipboard clipboard(display, *atoms, helper, lastTime, waiter);
    EXPECT_TRUE(clipboard.ForeignClipboardFormats().empty()) << "no owner";

    // An owner on another connection that never answers.
    Display* silent = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(silent, nullptr);
    const Window silentWindow =
        XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(silent, atoms->clipboard, silentWindow, CurrentTime);
    // Waits until the server has recorded the owner. The clipboard asks over a different
    // connection, and its request could otherwise arrive first and find no owner.
    XSync(silent, False);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(clipboard.ReadForeignClipboard(CF_UNICODETEXT));
    // Kept as the yardstick for the later calls, so the check does not depend on the exact
    // timeout.
    const auto firstWait = std::chrono::steady_clock::now() - started;
    EXPECT_GE(firstWait, std::chrono::milliseconds(1500)) << "waited for an answer";
    EXPECT_FALSE(clipboard.ReadForeignClipboard(CF_UNICODETEXT));
    EXPECT_TRUE(clipboard.ForeignClipboardFormats().empty());
    // Covers all three calls: if the first took 2000 ms, the second read and the format query
    // together have less than 500 ms, too little for another full wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              firstWait + std::chrono::milliseconds(500))
        << "not waited for again";

    // Another owner, which answers: text with LF line ends comes with CR LF.
    const Window owner =
        XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(silent, atoms->clipboard, owner, CurrentTime);
    XSync(silent, False);
    // The test has one thread, which is inside the clipboard's wait when the requests arrive. The
    // waiter's turns are the only chance to answer them.
    waiter.meanwhile = [&] {
        // The owner's connection answers each request that reached it meanwhile.
        while (XPending(silent) > 0) {
            XEvent request;
            XNextEvent(silent, &request);
            // Those the silent owner left are left unanswered still.
            if (request.type != SelectionRequest || request.xselectionrequest.owner != owner)
                continue;
            const XSelectionRequestEvent& r = request.xselectionrequest;
            if (r.target == atoms->targets) {
                // Format 32 data is passed as an array of longs, which Atom is. UTF-8 is the one
                // text type offered, and it must come out as CF_UNICODETEXT alone.
                const Atom targets[] = {atoms->targets, atoms->utf8String};
                XChangeProperty(silent, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(targets), 2);
            } else {
                const std::string text = "one\ntwo";
                XChangeProperty(silent, r.requestor, r.property, atoms->utf8String, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
            }
            Answer(silent, r);
        }
    };
    EXPECT_EQ(clipboard.ForeignClipboardFormats(), std::vector<UINT>{CF_UNICODETEXT});
    const auto bytes = clipboard.ReadForeignClipboard(CF_UNICODETEXT);
    ASSERT_TRUE(bytes);
    const std::u16string expected = u"one\r\ntwo";
    // The 7 bytes sent become 8 UTF-16 units with the added CR, so 16 bytes; the exact size also
    // shows that no terminating null is included.
    ASSERT_EQ(bytes->size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(bytes->data(), expected.data(), bytes->size()), 0);
    // Closed after the last read, because meanwhile uses this connection on every turn of a wait.
    XCloseDisplay(silent);
}

} // namespace
