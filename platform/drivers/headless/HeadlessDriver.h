// The in-memory desktop for tests: a virtual clock, monitors, frames, clipboard and dialogs,
// and the hand-off between the program's thread and the test's.
#pragma once

#include "platform/Driver.h"
#include "platform/drivers/headless/Frame.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win32::headless {

struct MessageBoxRecord {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};

// What a save dialog was opened with: the file name is what the file-name buffer held.
using SaveDialogRecord = SaveDialogRequest;

class HeadlessDriver final : public Driver {
public:
    HeadlessDriver(std::vector<MonitorDesc> monitors, std::uint64_t startMs, POINT cursor);

    // Driver.
    int Scale() override { return scale; }
    UINT DoubleClickTime() override { return doubleClickTime; }
    std::vector<MonitorDesc> Monitors() override;
    POINT CursorPos() override;
    void SetCursorPos(POINT screen) override;
    void SetCursorShape(CursorShape shape) override;
    std::uint64_t NowMs() override;
    void Wait(std::optional<std::uint64_t> deadlineMs) override;
    void WindowCreated(const WindowDesc& window) override;
    void WindowChanged(const WindowDesc& window, unsigned changes) override;
    void WindowDestroyed(HWND hwnd) override;
    void Present(HWND hwnd, const PixelView& pixels, const RECT& dirty) override;
    void Activated(HWND hwnd) override;
    void CaptureChanged(HWND hwnd) override;
    bool BeginMoveSize(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT screen) override;
    void ClipboardChanged() override;
    std::optional<std::vector<std::uint8_t>> ReadForeignClipboard(UINT format) override;
    std::vector<UINT> ForeignClipboardFormats() override;
    bool ClipboardHeldOutside() override;
    int OpenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                       UINT type) override;
    std::optional<int> MessageBoxEnded(int box) override;
    void CloseMessageBox(int) override {}
    bool OpenSaveDialog(const SaveDialogRequest& request) override;
    std::optional<SaveDialogResult> SaveDialogEnded() override;
    void CloseSaveDialog() override {}
    bool ShellOpen(const std::u16string& target) override;
    [[noreturn]] void ExitProcess(UINT code) override;

    // The hand-off. Events run on the program's side, one each time it waits.
    using Event = std::function<void()>;
    // From now on the program runs on a thread of its own.
    void MarkThreaded() { m_threaded = true; }
    // The program's thread: waits for its first turn, runs the program, records its result.
    void StartProgram(const std::function<int()>& program);
    // Queues events (and a time to advance to), lets the program run until it is idle again or
    // has finished; on a single thread, delivers them here.
    void Run(std::vector<Event> events, std::optional<std::uint64_t> advanceTo = std::nullopt);
    // The test is done: a program still running stays parked for good.
    void Abandon();
    bool Threaded() const { return m_threaded; }
    bool Finished() const;
    bool ProgramReturned() const { return m_returned; }
    std::optional<int> ExitCode() const;

    // What tests read and set (only while the program is idle).
    std::map<HWND, Frame> frames;
    std::map<HWND, WindowDesc> windows;
    std::vector<MonitorDesc> monitors;
    int scale = 1;
    UINT doubleClickTime = 500;
    POINT cursor;
    CursorShape cursorShape = CursorShape::Arrow;
    HWND activated = nullptr;
    HWND captured = nullptr;
    bool driverMovesWindows = false;
    std::map<UINT, std::vector<std::uint8_t>> foreignClipboard;
    bool clipboardHeldOutside = false;
    int clipboardChanges = 0;
    std::deque<int> messageBoxAnswers;
    std::vector<MessageBoxRecord> messageBoxes;
    std::deque<std::optional<std::u16string>> saveAnswers;
    // False: the desktop offers no save dialog, and the toolkit's own opens.
    bool saveDialogAvailable = true;
    // True: a dialog opened without an answer stays open until the test sets saveResult.
    bool saveDialogStaysOpen = false;
    std::vector<SaveDialogRecord> saveDialogs;
    std::optional<SaveDialogResult> saveResult; // of the dialog open now
    std::vector<std::u16string> shellOpens;
    bool shellOpenSucceeds = true;

private:
    enum class Turn { Test, Program };

    void DeliverSingleThreaded();
    bool TakeEvent(Event& event);
    [[noreturn]] void Park(std::unique_lock<std::mutex>& lock);

    std::uint64_t m_now;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Turn m_turn = Turn::Test;
    bool m_threaded = false;
    bool m_abandoned = false;
    bool m_finished = false;
    bool m_returned = false;
    std::optional<int> m_exitCode;
    std::deque<Event> m_inbox;
    std::optional<std::uint64_t> m_advanceTo;
    std::map<int, int> m_boxAnswers; // of the boxes open now
};

} // namespace win32::headless
