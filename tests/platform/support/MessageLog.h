// A window procedure that logs every message of the test windows, with per-test answers.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace vellora::testing {

struct LoggedMessage {
    win32::HWND hwnd;
    win32::UINT msg;
    win32::WPARAM wParam;
    win32::LPARAM lParam;
};

// One log at a time; its class "LoggedWnd" (with double clicks) is registered on first use.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // Answers a message in place of the default procedure when it returns a value.
    using Handler = std::function<std::optional<win32::LRESULT>(win32::HWND, win32::UINT,
                                                                win32::WPARAM, win32::LPARAM)>;
    Handler handler;
    std::vector<LoggedMessage> messages;

    // A top-level popup (or other) window of the logged class.
    win32::HWND Create(win32::RECT rect = {100, 100, 400, 300},
                       win32::DWORD style = win32::WS_POPUP, win32::DWORD exStyle = 0,
                       win32::HWND parent = nullptr);
    // The messages of one window, only those named when any are.
    std::vector<win32::UINT> Of(win32::HWND hwnd,
                                std::initializer_list<win32::UINT> only = {}) const;
    // All messages in order, each as (window index in windows, message), for order checks.
    std::vector<std::pair<win32::HWND, win32::UINT>>
    Sequence(std::initializer_list<win32::UINT> only) const;
    int Count(win32::HWND hwnd, win32::UINT msg) const;
    const LoggedMessage* Last(win32::HWND hwnd, win32::UINT msg) const;
    void Clear() { messages.clear(); }

    static win32::LRESULT Proc(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam,
                               win32::LPARAM lParam);
};

} // namespace vellora::testing
