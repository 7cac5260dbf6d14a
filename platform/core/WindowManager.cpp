// The window handle table, the driver in use and the helpers every part of the core shares.
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace win32 {
namespace {

// Stands in until a driver is set: one screen, the steady clock, nothing outside.
class NullDriver final : public Driver {
public:
    std::vector<MonitorDesc> Monitors() override {
        return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}};
    }
    POINT CursorPos() override { return {0, 0}; }
    void SetCursorPos(POINT) override {}
    void SetCursorShape(CursorShape) override {}
    // A steady clock does not jump when the system time is set, so deadlines reckoned from it
    // hold. Wait compares its deadline with this same clock.
    std::uint64_t NowMs() override {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Wait(std::optional<std::uint64_t> deadlineMs) override {
        if (!deadlineMs) {
            // Nothing can ever arrive without a driver: waiting would hang for good.
            std::fputs("vellora: the message loop waits for input, but no driver is set\n", stderr);
            std::abort();
        }
        // A deadline already past must return at once: the unsigned subtraction below would
        // otherwise wrap to an enormous sleep.
        const std::uint64_t now = NowMs();
        if (*deadlineMs > now)
            std::this_thread::sleep_for(std::chrono::milliseconds(*deadlineMs - now));
    }
    void WindowCreated(const WindowDesc&) override {}
    void WindowChanged(const WindowDesc&, unsigned) override {}
    void WindowDestroyed(HWND) override {}
    void Present(HWND, const PixelView&, const RECT&) override {}
    void Activated(HWND) override {}
    void CaptureChanged(HWND) override {}
    bool BeginMoveSize(HWND, MoveSizeKind, LRESULT, POINT) override { return false; }
    void ClipboardChanged() override {}
    std::optional<std::vector<std::uint8_t>> ReadForeignClipboard(UINT) override { return {}; }
    std::vector<UINT> ForeignClipboardFormats() override { return {}; }
    int OpenMessageBox(HWND, const std::u16string&, const std::u16string&, UINT) override {
        return 1;
    }
    // Reports IDOK at the first query, whatever the argument, so a box opened with this driver
    // counts as answered straight away.
    std::optional<int> MessageBoxEnded(int) override { return IDOK; }
    void CloseMessageBox(int) override {}
    bool OpenSaveDialog(const SaveDialogRequest&) override { return false; }
    std::optional<SaveDialogResult> SaveDialogEnded() override { return {}; }
    void CloseSaveDialog() override {}
    bool ShellOpen(const std::u16string&) override { return false; }
    // Ends the process without running static destructors or atexit handlers.
    [[noreturn]] void ExitProcess(UINT code) override { std::_Exit(static_cast<int>(code)); }
};

// Not owned: whoever calls SetDriver keeps the driver alive until another one, or null, is set.
Driver* currentDriver = nullptr;

constexpr std::uint64_t kIndexBits = 32;

// Packs the generation into the upper 32 bits and index + 1 into the lower, so slot 0 does not
// give a null handle. Slot 2 in generation 5 becomes 0x0000000500000003.
HWND MakeHandle(std::size_t index, std::uint32_t generation) {
    const std::uint64_t value = (static_cast<std::uint64_t>(generation) << kIndexBits) |
                                static_cast<std::uint64_t>(index + 1);
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

} // namespace

void SetDriver(Driver* driver) {
    currentDriver = driver;
}

// May return null, unlike core::D, which falls back to the NullDriver.
Driver* GetDriver() {
    return currentDriver;
}

namespace core {

State& S() {
    static State state;
    return state;
}

Driver& D() {
    static NullDriver nullDriver;
    return currentDriver != nullptr ? *currentDriver : nullDriver;
}

// Unpacks the handle made by MakeHandle and leaves the last error alone, for internal walks where
// a missing window is ordinary.
Window* FindQuiet(HWND hwnd) {
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
    const std::uint64_t index = (value & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(value >> kIndexBits);
    State& s = S();
    // Zero comes from a null handle; an index beyond the table comes from a value that names no
    // slot.
    if (index == 0 || index > s.slots.size())
        return nullptr;
    Window* w = s.slots[index - 1].get();
    // The slot may have been emptied or given to a newer window since; the generation tells an old
    // handle from the current one.
    if (w == nullptr || s.generations[index - 1] != generation)
        return nullptr;
    return w;
}

Window* Find(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Reuses the slot freed last, or grows the table by one. The slots and generations arrays grow
// together, because one index serves both.
Window* AllocateWindow() {
    State& s = S();
    std::size_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = s.slots.size();
        s.slots.emplace_back();
        s.generations.push_back(1);
    }
    // The window is a heap object of its own, so pointers to it survive the growth of the slots
    // array.
    s.slots[index] = std::make_unique<Window>();
    s.slots[index]->handle = MakeHandle(index, s.generations[index]);
    return s.slots[index].get();
}

// Takes the window out of the table only; lists such as zOrder are not touched here. A stale
// handle does nothing, so releasing twice does not put the slot on the free list twice.
void ReleaseWindow(HWND hwnd) {
    State& s = S();
    if (FindQuiet(hwnd) == nullptr)
        return;
    const auto index =
        static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFFu) - 1;
    // The handle goes stale here, before the memory does. After 0xFFFFFFFF the count wraps to 0
    // and is moved on to 1, the value new slots start with.
    ++s.generations[index];
    if (s.generations[index] == 0)
        s.generations[index] = 1;
    // A procedure further up the stack may still hold the window: keep its memory until then.
    if (s.callDepth > 0)
        s.graveyard.push_back(std::move(s.slots[index]));
    else
        s.slots[index].reset();
    // The slot is free for a new window even while the old one still waits in the graveyard, since
    // ownership has moved there.
    s.freeSlots.push_back(index);
}

// Runs a window's procedure and counts the nesting, on which ReleaseWindow relies to decide when
// memory may go. A dead handle or a window without a procedure gives 0.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (w == nullptr || w->proc == nullptr)
        return 0;
    State& s = S();
    // Copied out first; the window is not touched again after the call, as the procedure may have
    // released it.
    const WNDPROC proc = w->proc;
    ++s.callDepth;
    const LRESULT result = proc(hwnd, msg, wParam, lParam);
    // Only the outermost call empties the graveyard: a window released at depth 2 keeps its memory
    // until the depth is back to 0.
    if (--s.callDepth == 0)
        s.graveyard.clear();
    return result;
}

bool IsTopLevel(const Window& w) {
    return (w.style & WS_CHILD) == 0;
}

// Climbs the parent links to the top-level window. If a parent is gone, the last window reached is
// the answer; null comes back only when hwnd itself is not alive.
HWND Root(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    while (w != nullptr && !IsTopLevel(*w)) {
        Window* parent = FindQuiet(w->parent);
        if (parent == nullptr)
            break;
        w = parent;
    }
    return w != nullptr ? w->handle : nullptr;
}

// A window counts as its own descendant. The climb ends at the first top-level window, after
// comparing it, so ownership between top-level windows does not count.
bool IsDescendant(HWND ancestor, HWND hwnd) {
    for (Window* w = FindQuiet(hwnd); w != nullptr; w = FindQuiet(w->parent)) {
        if (w->handle == ancestor)
            return true;
        if (IsTopLevel(*w))
            break;
    }
    return false;
}

RECT Offset(RECT r, LONG dx, LONG dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Inverted rectangles count as empty too, which Intersect relies on when its inputs do not
// overlap.
bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}. Those that merely touch at an
// edge give false, with out set to zeros.
bool Intersect(RECT& out, const RECT& a, const RECT& b) {
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsEmpty(out)) {
        out = {};
        return false;
    }
    return true;
}

// The right and bottom edges are outside, so a point on the border of two adjoining rectangles
// belongs to just one.
bool InRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A child's rect is relative to its parent's client area, so this and ScreenClient call each other
// up to the top-level window. With a top-level window at (100, 50), its client area at (8, 30) and
// a child at (10, 10), the child lands at (118, 90).
RECT ScreenRect(const Window& w) {
    if (IsTopLevel(w))
        return w.rect;
    const Window* parent = FindQuiet(w.parent);
    if (parent == nullptr)
        return w.rect;
    const RECT parentClient = ScreenClient(*parent);
    return Offset(w.rect, parentClient.left, parentClient.top);
}

// The client rectangle is stored relative to the window's own top left corner, not to the screen.
RECT ScreenClient(const Window& w) {
    const RECT r = ScreenRect(w);
    return Offset(w.client, r.left, r.top);
}

// One hidden or minimized window anywhere up the chain hides the rest. A child whose chain breaks
// before a top-level window counts as not shown.
bool IsShownOnScreen(const Window& w) {
    const Window* v = &w;
    while (v != nullptr) {
        if ((v->style & WS_VISIBLE) == 0 || (v->style & WS_MINIMIZE) != 0)
            return false;
        if (IsTopLevel(*v))
            return true;
        v = FindQuiet(v->parent);
    }
    return false;
}

bool Contains(const Window& w, POINT screen) {
    const RECT r = ScreenRect(w);
    if (!InRect(r, screen))
        return false;
    // The handle, not the list, tells whether a region is set: a region without rectangles
    // contains no point, while no region means the whole rectangle.
    if (w.regionHandle == nullptr)
        return true;
    const POINT local{screen.x - r.left, screen.y - r.top};
    return std::any_of(w.region.begin(), w.region.end(),
                       [&](const RECT& part) { return InRect(part, local); });
}

// Lists direct children in slot order. Slots are reused, so this is neither the order of creation
// nor the stacking order.
std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> result;
    for (const auto& slot : S().slots)
        if (slot && !IsTopLevel(*slot) && slot->parent == parent)
            result.push_back(slot->handle);
    return result;
}

// Follows zOrder and skips handles that are no longer alive. The result is a copy, so the caller
// may change zOrder while going through it.
std::vector<HWND> OwnedBy(HWND owner) {
    std::vector<HWND> result;
    for (HWND hwnd : S().zOrder) {
        const Window* w = FindQuiet(hwnd);
        if (w != nullptr && w->owner == owner)
            result.push_back(hwnd);
    }
    return result;
}

WindowDesc Describe(const Window& w) {
    WindowDesc desc;
    desc.hwnd = w.handle;
    desc.owner = w.owner;
    desc.title = w.title;
    desc.className = w.className;
    desc.style = w.style;
    desc.exStyle = w.exStyle;
    desc.bounds = ScreenRect(w);
    // The order decides when several bits are set: hidden wins over minimized, and minimized over
    // maximized.
    if ((w.style & WS_VISIBLE) == 0)
        desc.show = ShowState::Hidden;
    else if ((w.style & WS_MINIMIZE) != 0)
        desc.show = ShowState::Minimized;
    else if ((w.style & WS_MAXIMIZE) != 0)
        desc.show = ShowState::Maximized;
    else
        desc.show = ShowState::Normal;
    desc.topmost = (w.exStyle & WS_EX_TOPMOST) != 0;
    desc.enabled = (w.style & WS_DISABLED) == 0;
    desc.layered = w.layered;
    desc.opacity = w.opacity;
    desc.region = w.region;
    if (w.regionHandle != nullptr && desc.region.empty())
        desc.region.push_back(RECT{0, 0, 0, 0}); // an empty region hides the whole window
    return desc;
}

void NotifyChanged(HWND hwnd, unsigned changes) {
    const Window* w = FindQuiet(hwnd);
    if (w == nullptr || changes == 0 || !IsTopLevel(*w))
        return;
    // While outsideChange names this window, its bounds and show changes are not passed to the
    // driver; other changes still are.
    if (S().outsideChange == hwnd)
        changes &= ~static_cast<unsigned>(kChangeBounds | kChangeShow);
    if (changes != 0)
        D().WindowChanged(Describe(*w), changes);
}

// Empties the shared state but leaves the driver set. Call it outside window procedures: the depth
// is set to 0 here, and a CallProc still running would count down from there.
void ResetForTests() {
    State& s = S();
    ResetClipboard();
    ResetPrimarySelection();
    // Must come before the slots are emptied, because the region handles are read from the
    // windows.
    for (auto& slot : s.slots)
        if (slot && slot->regionHandle != nullptr)
            DeleteObject(slot->regionHandle);
    // Slots stay with a new generation, so a handle kept from before the reset stays stale.
    s.freeSlots.clear();
    // Goes from last to first so that slot 0 ends up at the back of the free list, where
    // AllocateWindow takes it first, as in a fresh run.
    for (std::size_t i = s.slots.size(); i-- > 0;) {
        s.slots[i].reset();
        if (++s.generations[i] == 0)
            s.generations[i] = 1;
        s.freeSlots.push_back(i);
    }
    s.graveyard.clear();
    s.callDepth = 0;
    s.classes.clear();
    s.nextAtom = 0xC000;
    s.zOrder.clear();
    s.cascadeCount = 0;
    s.focus = s.active = s.capture = s.outsideChange = s.keysHeldFor = nullptr;
    s.caret = {};
    s.heldKeys.clear();
    s.typingHeldKey = false;
    s.posted.clear();
    s.input.clear();
    s.keysAtMessageHold = false;
    s.quitPosted = false;
    s.quitCode = 0;
    s.timers.clear();
    s.nextThreadTimerId = 0x7FFF0000;
    std::fill(std::begin(s.keys), std::end(s.keys), BYTE{0});
    s.cursor = {};
    s.cursorKnown = false;
    s.currentCursor = nullptr;
    s.mouseWindow = nullptr;
    s.mouseHit = HTNOWHERE;
    s.tracking = {};
    s.lastClick = {};
    s.monitors.clear();
    s.monitorsKnown = false;
}

} // namespace core
} // namespace win32
