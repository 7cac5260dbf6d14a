// The in-memory desktop for tests: a virtual clock, monitors, frames, clipboard and dialogs,
// and the hand-off between the program's thread and the test's.
#include "platform/drivers/headless/HeadlessDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace win32::headless {
namespace {

// fflush with a null argument flushes each open output stream, so what the program printed before
// the failure is kept; abort by itself need not write it out.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "headless desktop: %s\n", what);
    std::fflush(nullptr);
    std::abort();
}

} // namespace

HeadlessDriver::HeadlessDriver(std::vector<MonitorDesc> monitorList, std::uint64_t startMs,
                               POINT cursorAt)
    : monitors(std::move(monitorList)), cursor(cursorAt), m_now(startMs) {}

std::vector<MonitorDesc> HeadlessDriver::Monitors() {
    return monitors;
}

POINT HeadlessDriver::CursorPos() {
    return cursor;
}

void HeadlessDriver::SetCursorPos(POINT screen) {
    cursor = screen;
}

void HeadlessDriver::SetCursorShape(CursorShape shape) {
    cursorShape = shape;
}

std::uint64_t HeadlessDriver::NowMs() {
    return m_now;
}

// Takes the oldest event, so events run in the order they were queued. It takes no lock itself:
// the threaded part of Wait calls it with m_mutex held, and single-threaded use needs none.
bool HeadlessDriver::TakeEvent(Event& event) {
    if (m_inbox.empty())
        return false;
    event = std::move(m_inbox.front());
    m_inbox.pop_front();
    return true;
}

// Waiting on m_changed releases the mutex, so the test's thread can still call Finished or
// ExitCode. The endless loop is needed because a notification or a spurious wakeup ends a single
// wait, and a function marked noreturn must not come back.
void HeadlessDriver::Park(std::unique_lock<std::mutex>& lock) {
    // The program's thread stops here for good; the test goes on without it.
    for (;;)
        m_changed.wait(lock);
}

void HeadlessDriver::Wait(std::optional<std::uint64_t> deadlineMs) {
    // On a single thread nobody can add input while this call blocks, so it never sleeps. It runs
    // one queued event, or else jumps the clock to the deadline, or else, with neither, stops the
    // process through Fail.
    if (!m_threaded) {
        Event event;
        if (TakeEvent(event)) {
            event();
            return;
        }
        if (deadlineMs) {
            // The maximum keeps the clock from running backwards: at 1000 with a deadline of 900
            // it stays at 1000.
            m_now = std::max(m_now, *deadlineMs);
            return;
        }
        Fail("the program waits for input that no test will give (run it with Desktop::Start)");
    }
    std::unique_lock lock(m_mutex);
    for (;;) {
        // This is tested first on each round, so an abandoned program takes no further event, even
        // if some are still queued.
        if (m_abandoned)
            Park(lock);
        Event event;
        if (TakeEvent(event)) {
            // The event runs without the lock because it may reach code that takes m_mutex again,
            // such as ExitProcess. A std::mutex is not recursive, so holding it here would
            // deadlock.
            lock.unlock();
            event();
            return;
        }
        if (deadlineMs && *deadlineMs <= m_now)
            return;
        // Stops at the caller's own deadline and keeps m_advanceTo, so each deadline on the way is
        // met at its own time. With the clock at 0 and a target of 100, waits with deadlines 30
        // and 60 return at 30 and at 60; a later wait with a deadline of 130 moves the clock to
        // 100 below and clears the target.
        if (m_advanceTo && deadlineMs && *deadlineMs <= *m_advanceTo) {
            m_now = *deadlineMs;
            return;
        }
        if (m_advanceTo) {
            m_now = std::max(m_now, *m_advanceTo);
            m_advanceTo.reset();
        }
        // Idle: the test has the turn until it gives the program something to do.
        m_turn = Turn::Test;
        m_changed.notify_all();
        // The predicate filters out wakeups that change nothing. After a real one the loop starts
        // over, since the new turn may have brought an event, a target time, both or neither.
        m_changed.wait(lock, [&] { return m_turn == Turn::Program || m_abandoned; });
    }
}

void HeadlessDriver::StartProgram(const std::function<int()>& program) {
    {
        // The inner scope gives the mutex back before the program starts; the program's first Wait
        // locks it again.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_turn == Turn::Program || m_abandoned; });
        if (m_abandoned)
            return;
    }
    const int code = program();
    std::fflush(nullptr);
    std::unique_lock lock(m_mutex);
    // m_finished is set here and in ExitProcess, m_returned only here, so the two together tell a
    // normal return from an exit by call.
    m_finished = true;
    m_returned = true;
    m_exitCode = code;
    // Run waits for nothing but the turn, so without this step the test's thread would sleep on
    // after the program's end.
    m_turn = Turn::Test;
    m_changed.notify_all();
}

void HeadlessDriver::Run(std::vector<Event> events, std::optional<std::uint64_t> advanceTo) {
    if (!m_threaded) {
        for (Event& event : events)
            m_inbox.push_back(std::move(event));
        if (advanceTo)
            m_advanceTo = advanceTo;
        DeliverSingleThreaded();
        return;
    }
    std::unique_lock lock(m_mutex);
    // With the program finished or parked, nobody would hand the turn back and the wait below
    // would never end. Only the clock is moved; the events passed in are dropped.
    if (m_finished || m_abandoned) {
        if (advanceTo)
            m_now = std::max(m_now, *advanceTo);
        return;
    }
    for (Event& event : events)
        m_inbox.push_back(std::move(event));
    if (advanceTo)
        m_advanceTo = advanceTo;
    // Events, target time and turn change under one lock, so the program sees them together when
    // it wakes.
    m_turn = Turn::Program;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_turn == Turn::Test; });
    if (m_finished) {
        // Whatever the finished program did not take is dropped.
        m_inbox.clear();
        if (m_advanceTo)
            m_now = std::max(m_now, *m_advanceTo);
        m_advanceTo.reset();
    }
}

void HeadlessDriver::DeliverSingleThreaded() {
    // Runs what a message loop would, without waiting: pending messages first, then the next
    // event, until neither is left.
    auto pump = [&] {
        for (;;) {
            MSG msg{};
            // Messages come before events, so whatever one event posts is handled before the next
            // event runs.
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // PM_REMOVE has already taken the quit message out of the queue, so it is
                    // posted again with the same exit code. The false result ends the delivery.
                    PostQuitMessage(static_cast<int>(msg.wParam)); // left for the test's loop
                    return false;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
                continue;
            }
            Event event;
            if (TakeEvent(event)) {
                event();
                continue;
            }
            return true;
        }
    };
    if (!pump() || !m_advanceTo)
        return;
    const std::uint64_t target = *m_advanceTo;
    m_advanceTo.reset();
    for (;;) {
        // The next due time is asked for anew on each round because handlers may set or stop
        // timers. With the clock at 0, a target of 100 and timers due at 40 and 80, the clock
        // stops at 40, 80 and then 100; a timer due exactly at 100 still runs inside the loop.
        const auto next = host::NextTimerDue();
        if (!next || *next > target)
            break;
        m_now = std::max(m_now, *next);
        if (!pump())
            return;
    }
    m_now = std::max(m_now, target);
    pump();
}

void HeadlessDriver::Abandon() {
    std::unique_lock lock(m_mutex);
    // The notification wakes the program wherever it waits: Wait then parks for good, while
    // StartProgram returns without having run the program.
    m_abandoned = true;
    m_changed.notify_all();
}

bool HeadlessDriver::Finished() const {
    std::unique_lock lock(m_mutex);
    return m_finished;
}

std::optional<int> HeadlessDriver::ExitCode() const {
    std::unique_lock lock(m_mutex);
    return m_exitCode;
}

void HeadlessDriver::WindowCreated(const WindowDesc& window) {
    windows[window.hwnd] = window;
}

void HeadlessDriver::WindowChanged(const WindowDesc& window, unsigned) {
    windows[window.hwnd] = window;
}

void HeadlessDriver::WindowDestroyed(HWND hwnd) {
    // Only the description goes; the entry in frames stays, so a test can still look at the last
    // picture of a destroyed window.
    windows.erase(hwnd);
}

void HeadlessDriver::Present(HWND hwnd, const PixelView& pixels, const RECT& dirty) {
    // The first present of a window creates an empty frame here, which the size check below then
    // replaces.
    Frame& frame = frames[hwnd];
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    // Only the top and bottom of the dirty area count, and rows are copied in full width. They are
    // clipped to the picture: top -5 and bottom 900 at height 600 give rows 0 to 599.
    int firstRow = std::max<int>(dirty.top, 0);
    int lastRow = std::min<int>(dirty.bottom, pixels.height);
    if (frame.Width() != pixels.width || frame.Height() != pixels.height) {
        frame = Frame(pixels.width, pixels.height,
                      std::vector<std::uint8_t>(rowBytes * pixels.height, 0));
        // A new frame holds zeros and nothing of the old picture, so every row is copied, whatever
        // the dirty area says.
        firstRow = 0;
        lastRow = pixels.height;
    }
    // Source rows lie stride apart, stored rows rowBytes apart. At width 3 rowBytes is 12, so row
    // 2 is written at byte 24 whatever the stride is.
    for (int y = firstRow; y < lastRow; ++y)
        std::memcpy(frame.Bytes().data() + static_cast<std::size_t>(y) * rowBytes,
                    pixels.bits + static_cast<std::size_t>(y) * pixels.stride, rowBytes);
}

void HeadlessDriver::Activated(HWND hwnd) {
    activated = hwnd;
}

void HeadlessDriver::CaptureChanged(HWND hwnd) {
    captured = hwnd;
}

bool HeadlessDriver::BeginMoveSize(HWND, MoveSizeKind, LRESULT, POINT) {
    return driverMovesWindows;
}

void HeadlessDriver::ClipboardChanged() {
    ++clipboardChanges;
    // The program's content is the clipboard now; what others held is gone.
    foreignClipboard.clear();
}

std::optional<std::vector<std::uint8_t>> HeadlessDriver::ReadForeignClipboard(UINT format) {
    const auto it = foreignClipboard.find(format);
    if (it == foreignClipboard.end())
        return std::nullopt;
    return it->second;
}

std::vector<UINT> HeadlessDriver::ForeignClipboardFormats() {
    std::vector<UINT> formats;
    for (const auto& [format, bytes] : foreignClipboard)
        formats.push_back(format);
    return formats;
}

bool HeadlessDriver::ClipboardHeldOutside() {
    return clipboardHeldOutside;
}

// The test's answer ends the box at once.
int HeadlessDriver::OpenMessageBox(HWND owner, const std::u16string& text,
                                   const std::u16string& caption, UINT type) {
    messageBoxes.push_back({owner, text, caption, type});
    activated = nullptr; // the desktop gives its box the keyboard
    // The low four bits of the type select the buttons. For MB_YESNO with MB_ICONQUESTION, 0x24,
    // the mask leaves 4 and the answer is IDYES; other button sets get IDOK unless the test queued
    // an answer.
    int answer = (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
    if (!messageBoxAnswers.empty()) {
        answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
    }
    // The id is the number of records after the push, so the first box is 1.
    const int box = static_cast<int>(messageBoxes.size());
    m_boxAnswers[box] = answer;
    return box;
}

std::optional<int> HeadlessDriver::MessageBoxEnded(int box) {
    const auto it = m_boxAnswers.find(box);
    if (it == m_boxAnswers.end())
        return std::nullopt;
    const int answer = it->second;
    // An answer is handed out once; asking again for the same box gives nothing.
    m_boxAnswers.erase(it);
    return answer;
}

// The test's answer ends the dialog at once; it stands for a system dialog, which asks itself
// before it chooses an existing file.
bool HeadlessDriver::OpenSaveDialog(const SaveDialogRequest& request) {
    // The request is recorded before the availability check, so a test also sees requests that
    // were turned down.
    saveDialogs.push_back(request);
    if (!saveDialogAvailable)
        return false;
    activated = nullptr; // the desktop gives its dialog the keyboard
    // The default result stands when no answer is queued, and also when the queued answer is an
    // empty optional. Only a queued path replaces it.
    saveResult = SaveDialogResult{};
    if (saveDialogStaysOpen && saveAnswers.empty())
        saveResult.reset();
    if (!saveAnswers.empty()) {
        if (saveAnswers.front())
            saveResult = SaveDialogResult{SaveDialogEnd::Chosen, *saveAnswers.front(), 0, true};
        saveAnswers.pop_front();
    }
    return true;
}

std::optional<SaveDialogResult> HeadlessDriver::SaveDialogEnded() {
    // Clearing the result while returning it reports each dialog's end just once.
    return std::exchange(saveResult, std::nullopt);
}

bool HeadlessDriver::ShellOpen(const std::u16string& target) {
    shellOpens.push_back(target);
    return shellOpenSucceeds;
}

void HeadlessDriver::ExitProcess(UINT code) {
    std::fflush(nullptr);
    if (!m_threaded)
        Fail("ExitProcess was called on the test's own thread (run the program with "
             "Desktop::Start)");
    std::unique_lock lock(m_mutex);
    // m_returned stays false on this path, and the turn goes to the test before the thread parks.
    // Parking frees the mutex, which lets Run wake up and go on.
    m_finished = true;
    m_exitCode = static_cast<int>(code);
    m_turn = Turn::Test;
    m_changed.notify_all();
    Park(lock);
}

} // namespace win32::headless
