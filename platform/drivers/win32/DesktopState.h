// What the system side of the win32 driver keeps; only for the files that include <windows.h>.
#pragma once

#include "platform/drivers/win32/Desktop.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <thread>

namespace win32::desktop {

// Posted to the helper window by a dialog's thread when the dialog has ended.
constexpr UINT kDialogEnded = WM_APP + 1;

struct SystemWindow {
    HWND hwnd = nullptr;
    Handle core = nullptr;
    HDC memory = nullptr; // holds the DIB section with the window's pixels
    HBITMAP dib = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    bool layered = false;
    std::uint8_t opacity = 255;
    bool acceptsFiles = false;
    bool takesActivation = true; // not a tool window or a notice
    Shown show = Shown::Hidden;
    bool topmost = false;
    Box bounds;
    bool tracking = false; // TrackMouseEvent asked for WM_MOUSELEAVE
};

struct MessageBoxThread {
    std::thread thread;
    DWORD threadId = 0;
    std::optional<int> result;
    bool reported = false;
};

struct SaveDialogThread {
    std::thread thread;
    DWORD threadId = 0;
    bool ended = false;
    SaveAnswer answer;
};

struct Desktop::State {
    Events* events = nullptr;
    std::wstring className;
    HINSTANCE instance = nullptr;
    HWND helper = nullptr; // owns the clipboard and hears the dialogs' ends
    std::map<Handle, SystemWindow> windows;
    std::map<HWND, Handle> byHwnd;
    int applying = 0; // inside a change the core asked for: the system's echo is not news
    HCURSOR cursor = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    bool dispatched = false; // something reached the driver during this wait
    std::mutex dialogs;      // guards the dialogs' results, written by their threads
    std::map<int, MessageBoxThread> boxes;
    int lastBox = 0;
    std::shared_ptr<SaveDialogThread> saveDialog; // shared with its thread
    UINT pngFormat = 0;
    bool ownClipboard = false;

    SystemWindow* Find(HWND hwnd);
    SystemWindow* Find(Handle core);
    HWND SystemHandle(Handle core);
};

std::wstring Wide(const std::u16string& text);
std::u16string Narrow(const wchar_t* text);
RECT ToRect(const Box& box);
Box ToBox(const RECT& rect);

// DesktopInput.cpp: the window's input told to the core; false for other messages.
bool OnInput(Desktop::State& state, SystemWindow& window, UINT message, WPARAM wParam,
             LPARAM lParam);

// DesktopClipboard.cpp: the header of 32-bit BGRA pixels with straight alpha (a negative height:
// top-down), and WM_CLIPBOARDUPDATE on the helper.
BITMAPV5HEADER StraightV5Header(int width, int height);
void OnClipboardUpdate(Desktop::State& state);

} // namespace win32::desktop
