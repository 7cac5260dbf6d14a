// A window procedure that logs every message of the test windows, with per-test answers.
#include "tests/platform/support/MessageLog.h"

#include <algorithm>

namespace vellora::testing {
namespace {

// Records the messages reaching the test windows and lets a test answer them. The static window
// procedure finds its log through this pointer, which the newest MessageLog takes over, so a log
// must exist before its windows are created or their creation messages are missed.
MessageLog* current = nullptr;

} // namespace

using namespace win32;

MessageLog::MessageLog() {
    current = this;
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &MessageLog::Proc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"LoggedWnd";
    RegisterClassW(&wc); // registered already in this desktop: fine
}

MessageLog::~MessageLog() {
    // A log that has already been replaced must not detach the newer one.
    if (current == this)
        current = nullptr;
}

LRESULT MessageLog::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (current == nullptr)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Recording comes before the handler, so answered messages are logged too, and messages sent
    // while handling this one follow it.
    current->messages.push_back({hwnd, msg, wParam, lParam});
    if (current->handler)
        if (auto answer = current->handler(hwnd, msg, wParam, lParam))
            return *answer;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Takes edges, not a size: {10, 20, 110, 70} gives a 100 by 50 window at (10, 20).
HWND MessageLog::Create(RECT rect, DWORD style, DWORD exStyle, HWND parent) {
    return CreateWindowExW(exStyle, u"LoggedWnd", u"logged", style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr,
                           nullptr);
}

// An empty list selects every message of the window.
std::vector<UINT> MessageLog::Of(HWND hwnd, std::initializer_list<UINT> only) const {
    std::vector<UINT> result;
    for (const LoggedMessage& m : messages)
        if (m.hwnd == hwnd &&
            (only.size() == 0 || std::find(only.begin(), only.end(), m.msg) != only.end()))
            result.push_back(m.msg);
    return result;
}

// Keeps the order across windows. Here an empty list matches nothing.
std::vector<std::pair<HWND, UINT>> MessageLog::Sequence(std::initializer_list<UINT> only) const {
    std::vector<std::pair<HWND, UINT>> result;
    for (const LoggedMessage& m : messages)
        if (std::find(only.begin(), only.end(), m.msg) != only.end())
            result.emplace_back(m.hwnd, m.msg);
    return result;
}

int MessageLog::Count(HWND hwnd, UINT msg) const {
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const auto& m) {
        return m.hwnd == hwnd && m.msg == msg;
    }));
}

// Searches from the newest entry and gives null if there is none. The pointer leads into the log,
// so use it before more messages arrive.
const LoggedMessage* MessageLog::Last(HWND hwnd, UINT msg) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->hwnd == hwnd && it->msg == msg)
            return &*it;
    return nullptr;
}

} // namespace vellora::testing
