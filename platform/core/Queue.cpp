// The thread's message queue: posted messages, input, paint, timers and the quit message.
#include "platform/core/Memory.h"
#include "platform/core/WindowManager.h"

#include <algorithm>

namespace win32 {
namespace core {
namespace {

// Picks the thread's next message and hands it to a window or timer procedure. Take tries posted
// messages, then input, then paint and timers, and the quit flag last; PeekMessageW calls it once,
// while GetMessageW repeats it and sleeps until NextDeadline in between. Paint and quit messages
// are not queued but made up when their turn comes. All of this works on the one State that S()
// returns, including keys held back during a dialog. A filter range of 0 to 0 lets every message
// number through.
bool InRange(UINT msg, UINT first, UINT last) {
    return (first == 0 && last == 0) || (first <= msg && msg <= last);
}

// The window and the range must both fit. A null hwnd accepts messages for any window and for
// none, while kThreadMessagesOnly accepts just those without a window.
bool Matches(const MSG& msg, HWND hwnd, UINT first, UINT last) {
    if (hwnd == kThreadMessagesOnly) {
        if (msg.hwnd != nullptr)
            return false;
    } else if (hwnd != nullptr && !IsDescendant(hwnd, msg.hwnd)) {
        return false;
    }
    return InRange(msg.message, first, last);
}

MSG MakeMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    // The driver is asked for the cursor only until a position is known; after that the stored one
    // is used.
    if (!s.cursorKnown) {
        s.cursor = D().CursorPos();
        s.cursorKnown = true;
    }
    return MSG{hwnd, msg, wParam, lParam, static_cast<DWORD>(Now()), s.cursor};
}

std::optional<MSG> TakeFrom(std::deque<MSG>& queue, HWND hwnd, UINT first, UINT last, bool remove) {
    const auto it = std::find_if(queue.begin(), queue.end(),
                                 [&](const MSG& m) { return Matches(m, hwnd, first, last); });
    if (it == queue.end())
        return std::nullopt;
    // Copied before the erase, which invalidates the iterator. Without remove the message stays in
    // its place.
    MSG msg = *it;
    if (remove)
        queue.erase(it);
    return msg;
}

std::optional<MSG> TakeInput(HWND hwnd, UINT first, UINT last, bool remove) {
    State& s = S();
    const auto it = std::find_if(s.input.begin(), s.input.end(), [&](const auto& queued) {
        return Matches(queued.msg, hwnd, first, last);
    });
    if (it == s.input.end())
        return std::nullopt;
    const MSG msg = it->msg;
    if (remove) {
        // The key states saved when this input was queued become current with it, so they match
        // the message and not the moment it is read. A mere peek changes nothing here.
        s.keysAtMessage = it->keys;
        s.input.erase(it);
        s.keysAtMessageHold = !s.input.empty();
    }
    return msg;
}

// A key held while a dialog was open, typed now that it has closed.
void TypeHeldKey() {
    State& s = S();
    // Types one key at a time, and only into an empty input queue, so each held key is taken
    // before the next one follows.
    if (s.keysHeldFor != nullptr || s.heldKeys.empty() || !s.input.empty())
        return;
    const State::HeldKey key = s.heldKeys.front();
    s.heldKeys.pop_front();
    // While this is set HoldKey refuses keys, so a key typed from here cannot land in heldKeys
    // again.
    s.typingHeldKey = true;
    if (key.character)
        host::Char(static_cast<char16_t>(key.code));
    else
        host::Key(key.code, key.down);
    s.typingHeldKey = false;
}

// The next message in the system's order, or nothing.
std::optional<MSG> Take(HWND hwnd, UINT first, UINT last, bool remove) {
    State& s = S();
    CheckHover();
    if (auto msg = TakeFrom(s.posted, hwnd, first, last, remove))
        return msg;
    TypeHeldKey();
    if (auto msg = TakeInput(hwnd, first, last, remove))
        return msg;
    // Paint always belongs to a window, so a search for thread messages skips it.
    if (hwnd != kThreadMessagesOnly && InRange(WM_PAINT, first, last))
        if (auto painting = WindowToPaint(hwnd))
            return MakeMessage(*painting, WM_PAINT, 0, 0);
    if (InRange(WM_TIMER, first, last))
        if (auto timer = TakeTimer(hwnd, remove))
            return timer;
    if (s.quitPosted) {
        // The quit message comes whatever the filter says, once nothing else is left.
        MSG msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        if (remove)
            s.quitPosted = false;
        return msg;
    }
    return std::nullopt;
}

bool IsValidFilter(HWND hwnd) {
    return hwnd == nullptr || hwnd == kThreadMessagesOnly || FindQuiet(hwnd) != nullptr;
}

} // namespace

std::uint64_t Now() {
    return D().NowMs();
}

void QueueInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    // Pointer moves coalesce: only the latest position matters.
    if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) {
        // Only the newest entry is replaced. In move, click, move both moves stay, so the click
        // keeps its place between them.
        if (!s.input.empty() && s.input.back().msg.message == msg &&
            s.input.back().msg.hwnd == hwnd) {
            s.input.back().msg = MakeMessage(hwnd, msg, wParam, lParam);
            return;
        }
    }
    State::QueuedInput queued{MakeMessage(hwnd, msg, wParam, lParam), {}};
    // Each input carries its own copy of the key states, which TakeInput hands over when the
    // message is removed.
    std::copy(std::begin(s.keys), std::end(s.keys), queued.keys.begin());
    s.input.push_back(queued);
}

// Returns true when the key was stored for later, and the caller must then not deliver it. With
// neither a focused nor an active window, an open dialog holds the key as well.
bool HoldKey(bool character, WPARAM code, bool down) {
    State& s = S();
    if (s.typingHeldKey)
        return false;
    // While a dialog is open, keys for the window it is over are held; another window of ours,
    // such as the program's own dialog, takes its keys at once. Once the dialog has closed,
    // keys that come after held ones wait behind them, so that their order stays.
    bool hold = !s.heldKeys.empty();
    if (s.keysHeldFor != nullptr) {
        const HWND target = s.focus != nullptr ? s.focus : s.active;
        hold = target == nullptr || IsDescendant(s.keysHeldFor, target);
    }
    if (hold)
        s.heldKeys.push_back({character, code, down});
    return hold;
}

// Matches this exact window; messages of its children and those without a window stay queued.
void DropMessagesFor(HWND hwnd) {
    State& s = S();
    std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(s.input, [&](const auto& queued) { return queued.msg.hwnd == hwnd; });
}

std::optional<std::uint64_t> NextDeadline() {
    State& s = S();
    std::optional<std::uint64_t> next;
    for (const Timer& t : s.timers)
        if (!next || t.due < *next)
            next = t.due;
    // A hoverDue of 0 means none is pending; without that test it would always win as the
    // earliest. With timers due at 500 and 300 and a hover at 400, the result is 300.
    if (s.tracking.hwnd != nullptr && (s.tracking.flags & TME_HOVER) != 0 &&
        s.tracking.hoverDue != 0 && (!next || s.tracking.hoverDue < *next))
        next = s.tracking.hoverDue;
    return next;
}

} // namespace core

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace core;
    if (hwnd != nullptr && Find(hwnd) == nullptr)
        return FALSE;
    State& s = S();
    // A null hwnd is allowed and makes a thread message, which DispatchMessageW drops, so the
    // program's own loop has to handle it.
    s.posted.push_back(MakeMessage(hwnd, msg, wParam, lParam));
    return TRUE;
}

// Runs the procedure at once, past the queue. The 0 for an unknown window looks the same as a
// procedure's own 0.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (core::Find(hwnd) == nullptr)
        return 0;
    return core::CallProc(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr)
        return 0;
    core::State& s = core::S();
    // Counts nested calls, so the graveyard is emptied only when the outermost one returns. A call
    // inside a call goes 1, 2, 1, 0 and clears at 0; clearing sooner could free what an outer call
    // still uses.
    ++s.callDepth;
    const LRESULT result = proc(hwnd, msg, wParam, lParam);
    if (--s.callDepth == 0)
        s.graveyard.clear();
    return result;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    using namespace core;
    if (msg == nullptr || !IsValidFilter(hwnd)) {
        SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto next = Take(hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
    // Leaves msg untouched when nothing is found. Unlike GetMessageW, this call returns TRUE for
    // WM_QUIT too.
    if (!next)
        return FALSE;
    *msg = *next;
    return TRUE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    using namespace core;
    if (msg == nullptr || !IsValidFilter(hwnd)) {
        SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        // Not FALSE, which stands for WM_QUIT, so a loop that only tests for non-zero goes on
        // after this error.
        return -1;
    }
    for (;;) {
        if (auto next = Take(hwnd, filterMin, filterMax, true)) {
            *msg = *next;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Reached only when nothing can be delivered, just before the thread sleeps.
        ReturnFreedMemory();
        // Waking does not promise a matching message, so the loop looks again. With no timer or
        // hover pending, no deadline is passed.
        D().Wait(NextDeadline());
    }
}

BOOL TranslateMessage(const MSG* msg) {
    // Text arrives from the driver as WM_CHAR already; only say whether this was a key.
    if (msg == nullptr)
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageW(const MSG* msg) {
    using namespace core;
    if (msg == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a procedure that a live timer was set with is called, never an address that
        // came with a posted message.
        const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!IsLiveTimer(msg->hwnd, msg->wParam, proc))
            return 0;
        State& s = S();
        // Counted as in CallWindowProcW, since a timer procedure may also destroy things that
        // calls further out still use.
        ++s.callDepth;
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(Now()));
        if (--s.callDepth == 0)
            s.graveyard.clear();
        return 0;
    }
    // The window may have gone between taking the message and dispatching it.
    if (msg->hwnd == nullptr || FindQuiet(msg->hwnd) == nullptr)
        return 0;
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Only sets a flag, so work already queued comes first. A second call before delivery replaces the
// exit code.
void PostQuitMessage(int exitCode) {
    core::State& s = core::S();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

// Keeps the low 32 bits, so it wraps after about 49.7 days: 4,294,967,301 ms gives 5.
DWORD GetTickCount() {
    return static_cast<DWORD>(core::Now());
}

std::uint64_t GetTickCount64() {
    return core::Now();
}

} // namespace win32
