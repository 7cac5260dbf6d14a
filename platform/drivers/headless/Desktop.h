// The test-facing handle of the headless desktop: start the program, act like a user, look at
// what the program shows.
#pragma once

#include "platform/drivers/headless/HeadlessDriver.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace win32::headless {

struct DesktopOptions {
    // One monitor with a task bar of 40 pixels at the bottom.
    std::vector<MonitorDesc> monitors{{{0, 0, 1280, 800}, {0, 0, 1280, 760}, true}};
    std::uint64_t startMs = 1'000'000;
    POINT cursor{0, 0};
    // Frame pixels to a unit of the screen each way: the desktop's scale factor.
    int scale = 1;
};

// One desktop at a time: it is the driver while it lives, and its destructor resets every
// window, class, timer, message and clipboard block of the core.
//
// Without Start, the test is the program: it calls the API itself, and every input below is
// delivered at once and the messages it queues dispatched, as a loop would. With Start, the
// program runs on its own thread and every call below hands it the turn and returns once it is
// idle (waiting for input) or finished.
class Desktop {
public:
    explicit Desktop(DesktopOptions options = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Runs the program (a WinMain-like function) until it first waits for input.
    void Start(std::function<int()> program);
    bool Finished() const;
    // The program's return value or ExitProcess code, once finished.
    std::optional<int> ExitCode() const;

    // The user.
    void MoveMouse(POINT screen);
    void MouseDown(POINT screen, host::MouseButton button = host::MouseButton::Left);
    void MouseUp(POINT screen, host::MouseButton button = host::MouseButton::Left);
    void Click(POINT screen);
    void DoubleClick(POINT screen);
    void RightClick(POINT screen);
    void Drag(POINT from, POINT to);
    void Wheel(POINT screen, int delta);
    void KeyDown(WPARAM virtualKey);
    void KeyUp(WPARAM virtualKey);
    void Press(WPARAM virtualKey);
    // Keys held down in order and released in reverse, like Alt+F4.
    void Chord(std::initializer_list<WPARAM> virtualKeys);
    void Type(std::u16string_view text);
    // The system's close command for a window (its title bar's close button).
    void Close(HWND hwnd);
    // Lets time pass: due timers fire on the way.
    void Advance(std::chrono::milliseconds duration);
    // Runs a function on the program's side, as if an outside event had called it.
    void Run(std::function<void()> action);
    std::uint64_t Now() const;

    // The screen.
    void SetMonitors(std::vector<MonitorDesc> monitors);
    std::vector<HWND> Windows() const; // top-level, top of the z-order first
    std::optional<WindowDesc> Describe(HWND hwnd) const;
    // The first top-level window of the class (and title, when given), top of the z-order first.
    HWND FindWindow(std::u16string_view className,
                    std::optional<std::u16string_view> title = {}) const;
    // The window's pixels as last presented (kept after the window is gone).
    headless::Frame Frame(HWND hwnd) const;
    headless::Frame FrameOf(HWND hwnd) const { return Frame(hwnd); } // the earlier name
    HWND ActiveWindow() const;
    HWND Focus() const;
    CursorShape Cursor() const;
    POINT CursorPos() const;
    // When true, the driver carries out caption and border drags itself.
    void SetDriverMovesWindows(bool moves);

    // The clipboard, as another program sees it.
    std::optional<std::u16string> ClipboardText() const;
    std::optional<headless::Frame> ClipboardImage() const;
    std::vector<UINT> ClipboardFormats() const;
    void SetForeignClipboardText(std::u16string_view text);
    void SetForeignClipboardImage(std::vector<std::uint8_t> png);
    // Another program keeps the clipboard open, so that opening it fails.
    void HoldClipboard(bool held);
    int ClipboardChanges() const;

    // Dialogs and the shell. Unanswered message boxes return IDOK (IDYES for yes/no), unanswered
    // save dialogs are cancelled.
    void AnswerMessageBox(int answer);
    const std::vector<MessageBoxRecord>& MessageBoxes() const;
    void AnswerSaveDialog(std::optional<std::u16string> path);
    const std::vector<SaveDialogRecord>& SaveDialogs() const;
    const std::vector<std::u16string>& ShellOpens() const;
    void SetShellOpenSucceeds(bool succeeds);

    HeadlessDriver& Backend() { return *m_driver; }

private:
    void Deliver(std::vector<HeadlessDriver::Event> events);

    std::shared_ptr<HeadlessDriver> m_driver;
    win32::Driver* m_previousDriver;
    std::thread m_program;
};

} // namespace win32::headless
