// Timers: per window and id, due times from the driver's clock, coalesced when late.
#include "platform/core/WindowManager.h"

#include <algorithm>

namespace win32 {
namespace core {
namespace {

constexpr UINT kMinimumElapse = 10; // USER_TIMER_MINIMUM
constexpr UINT kMaximumElapse = 0x7FFFFFFF;

std::vector<Timer>::iterator FindTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = S().timers;
    return std::find_if(timers.begin(), timers.end(),
                        [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

} // namespace

// Picks the timer with the earliest due time among those that are due. With an elapse of 100, a
// timer due at 1000 but taken at 1350 is next due at 1450, and the ticks between are dropped.
// Without remove it stays due and is found again.
std::optional<MSG> TakeTimer(HWND filter, bool remove) {
    State& s = S();
    const std::uint64_t now = Now();
    Timer* next = nullptr;
    for (Timer& t : s.timers) {
        if (t.due > now)
            continue;
        // kThreadMessagesOnly takes timers without a window, a null filter takes them all, and
        // another handle takes those of that window and its descendants.
        if (filter == kThreadMessagesOnly) {
            if (t.hwnd != nullptr)
                continue;
        } else if (filter != nullptr && (t.hwnd == nullptr || !IsDescendant(filter, t.hwnd))) {
            continue;
        }
        // The strict comparison keeps the one earlier in the list when two are due at the same
        // time.
        if (next == nullptr || t.due < next->due)
            next = &t;
    }
    if (next == nullptr)
        return std::nullopt;
    // However late it is, a timer fires once and then counts its elapse from now.
    if (remove)
        next->due = now + next->elapse;
    return MSG{next->hwnd,
               WM_TIMER,
               next->id,
               reinterpret_cast<LPARAM>(next->proc),
               static_cast<DWORD>(now),
               s.cursor};
}

void KillTimersOf(HWND hwnd) {
    std::erase_if(S().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// A timer that was killed, or set again with another procedure, fails this test.
bool IsLiveTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    const auto it = FindTimer(hwnd, id);
    return it != S().timers.end() && it->proc == proc;
}

} // namespace core

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    using namespace core;
    if (hwnd != nullptr && Find(hwnd) == nullptr)
        return 0;
    State& s = S();
    const UINT elapse = std::clamp(elapseMs, kMinimumElapse, kMaximumElapse);
    if (hwnd == nullptr && (id == 0 || FindTimer(nullptr, id) == s.timers.end())) {
        // Thread timers get an id of the system's choosing.
        do {
            id = ++s.nextThreadTimerId;
        } while (FindTimer(nullptr, id) != s.timers.end());
    }
    const Timer timer{hwnd, id, elapse, proc, Now() + elapse};
    // The same window and id replace the old timer, which restarts its wait and keeps each pair
    // unique in the list.
    const auto it = FindTimer(hwnd, id);
    if (it != s.timers.end())
        *it = timer;
    else
        s.timers.push_back(timer);
    // A window timer may have id 0; returning 1 for it keeps success apart from the 0 of a
    // failure.
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    using namespace core;
    const auto it = FindTimer(hwnd, id);
    if (it == S().timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    S().timers.erase(it);
    return TRUE;
}

} // namespace win32
