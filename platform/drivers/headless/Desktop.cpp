// The test-facing handle of the headless desktop: start the program, act like a user, look at
// what the program shows.
#include "platform/drivers/headless/Desktop.h"

#include "platform/core/Pixels.h"

#include <algorithm>
#include <cstring>

namespace win32::headless {
namespace {

using host::MouseButton;

// User input becomes a batch of small events that the driver runs on the program's side, and
// control comes back once the program is idle or finished. Queries read the core or the driver
// directly between those turns, and settings such as queued dialog answers are written straight
// into the driver. The driver is shared with the program's thread, so it can outlive this handle.
// Clipboard reads prefer the core's contents and turn to the driver's foreign clipboard only when
// the core holds no formats.
std::optional<Frame> DecodePng(const std::vector<std::uint8_t>& png) {
    auto image = pixels::DecodeImage(png);
    if (!image)
        return std::nullopt;
    return Frame(image->width, image->height, std::move(image->bgra));
}

} // namespace

// The previous driver is read in the initializer list, before SetDriver replaces it, so that the
// destructor can put it back.
Desktop::Desktop(DesktopOptions options)
    : m_driver(std::make_shared<HeadlessDriver>(std::move(options.monitors), options.startMs,
                                                options.cursor)),
      m_previousDriver(GetDriver()) {
    m_driver->scale = options.scale;
    host::ResetAll();
    SetDriver(m_driver.get());
}

Desktop::~Desktop() {
    m_driver->Abandon();
    // A std::thread still joinable when destroyed terminates the process, so it has to be joined
    // or detached here; joining a parked program would block the test.
    if (m_program.joinable()) {
        // A program that ended by ExitProcess, or still waits for input, stays parked.
        if (m_driver->ProgramReturned())
            m_program.join();
        else
            m_program.detach();
    }
    // The reset runs while this driver is still installed; in the other order it would run against
    // the previous one.
    host::ResetAll();
    SetDriver(m_previousDriver);
}

void Desktop::Start(std::function<int()> program) {
    // The thread stays joinable even after its program has ended, so one desktop starts at most
    // one program and later calls do nothing.
    if (m_program.joinable())
        return;
    // The mode is set before the thread exists, so the program cannot begin while the driver still
    // takes itself for unthreaded.
    m_driver->MarkThreaded();
    // The thread holds its own share of the driver, which keeps it alive for a program the
    // destructor detaches.
    m_program = std::thread(
        [driver = m_driver, program = std::move(program)] { driver->StartProgram(program); });
    // An empty batch still hands over the turn, which lets the program run up to its first wait.
    m_driver->Run({});
}

bool Desktop::Finished() const {
    return m_driver->Finished();
}

std::optional<int> Desktop::ExitCode() const {
    return m_driver->ExitCode();
}

void Desktop::Deliver(std::vector<HeadlessDriver::Event> events) {
    m_driver->Run(std::move(events));
}

void Desktop::MoveMouse(POINT screen) {
    HeadlessDriver* d = m_driver.get();
    // The position is stored inside the event and before the core hears of the move, so code
    // handling the move already finds the new cursor position.
    Deliver({[d, screen] {
        d->cursor = screen;
        host::MouseMove(screen);
    }});
}

void Desktop::MouseDown(POINT screen, MouseButton button) {
    HeadlessDriver* d = m_driver.get();
    Deliver({[d, screen, button] {
        d->cursor = screen;
        host::MouseButtonEvent(button, true, screen);
    }});
}

void Desktop::MouseUp(POINT screen, MouseButton button) {
    HeadlessDriver* d = m_driver.get();
    Deliver({[d, screen, button] {
        d->cursor = screen;
        host::MouseButtonEvent(button, false, screen);
    }});
}

namespace {

// Move, press and release are separate events, so the driver can let the program act between them.
// Only the move sets the cursor; the buttons reuse the same point.
std::vector<HeadlessDriver::Event> ClickEvents(HeadlessDriver* d, POINT screen,
                                               MouseButton button) {
    return {[d, screen] {
                d->cursor = screen;
                host::MouseMove(screen);
            },
            [screen, button] { host::MouseButtonEvent(button, true, screen); },
            [screen, button] { host::MouseButtonEvent(button, false, screen); }};
}

} // namespace

void Desktop::Click(POINT screen) {
    Deliver(ClickEvents(m_driver.get(), screen, MouseButton::Left));
}

void Desktop::DoubleClick(POINT screen) {
    // The second press and release follow in the same batch, at the same point and with no Advance
    // between the two clicks.
    auto events = ClickEvents(m_driver.get(), screen, MouseButton::Left);
    events.push_back([screen] { host::MouseButtonEvent(MouseButton::Left, true, screen); });
    events.push_back([screen] { host::MouseButtonEvent(MouseButton::Left, false, screen); });
    Deliver(std::move(events));
}

void Desktop::RightClick(POINT screen) {
    Deliver(ClickEvents(m_driver.get(), screen, MouseButton::Right));
}

void Desktop::Drag(POINT from, POINT to) {
    HeadlessDriver* d = m_driver.get();
    std::vector<HeadlessDriver::Event> events;
    auto moveTo = [d](POINT p) {
        return [d, p] {
            d->cursor = p;
            host::MouseMove(p);
        };
    };
    events.push_back(moveTo(from));
    events.push_back([from] { host::MouseButtonEvent(MouseButton::Left, true, from); });
    constexpr int kSteps = 4;
    // Multiplying before dividing keeps short drags moving: from x = 10 to 13 the steps are 10,
    // 11, 12 and 13, where 3 / 4 first would give 0 each time. The last step lands exactly on the
    // target, before the button is released there.
    for (int i = 1; i <= kSteps; ++i)
        events.push_back(moveTo(
            POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps}));
    events.push_back([to] { host::MouseButtonEvent(MouseButton::Left, false, to); });
    Deliver(std::move(events));
}

void Desktop::Wheel(POINT screen, int delta) {
    HeadlessDriver* d = m_driver.get();
    Deliver({[d, screen, delta] {
        d->cursor = screen;
        host::MouseWheel(delta, screen);
    }});
}

void Desktop::KeyDown(WPARAM virtualKey) {
    Deliver({[virtualKey] { host::Key(virtualKey, true); }});
}

void Desktop::KeyUp(WPARAM virtualKey) {
    Deliver({[virtualKey] { host::Key(virtualKey, false); }});
}

void Desktop::Press(WPARAM virtualKey) {
    Deliver({[virtualKey] { host::Key(virtualKey, true); },
             [virtualKey] { host::Key(virtualKey, false); }});
}

void Desktop::Chord(std::initializer_list<WPARAM> virtualKeys) {
    std::vector<HeadlessDriver::Event> events;
    for (WPARAM key : virtualKeys)
        events.push_back([key] { host::Key(key, true); });
    // For Alt+F4 the events are Alt down, F4 down, F4 up, Alt up, so the modifier is held for the
    // whole stroke of the other key.
    for (auto it = std::rbegin(virtualKeys); it != std::rend(virtualKeys); ++it) {
        const WPARAM key = *it;
        events.push_back([key] { host::Key(key, false); });
    }
    Deliver(std::move(events));
}

void Desktop::Type(std::u16string_view text) {
    std::vector<HeadlessDriver::Event> events;
    // Characters are sent without key presses or releases, one per UTF-16 unit, so a surrogate
    // pair arrives as two events.
    for (char16_t unit : text)
        events.push_back([unit] { host::Char(unit); });
    Deliver(std::move(events));
}

void Desktop::Close(HWND hwnd) {
    Deliver({[hwnd] { host::CloseRequested(hwnd); }});
}

void Desktop::Advance(std::chrono::milliseconds duration) {
    // A negative duration counts as 0; cast unclamped, it would become an enormous unsigned step.
    // Run takes an absolute time: 250 ms at clock 1,000,000 runs to 1,000,250.
    const auto ms = static_cast<std::uint64_t>(std::max<long long>(duration.count(), 0));
    m_driver->Run({}, m_driver->NowMs() + ms);
}

void Desktop::Run(std::function<void()> action) {
    Deliver({std::move(action)});
}

std::uint64_t Desktop::Now() const {
    return m_driver->NowMs();
}

void Desktop::SetMonitors(std::vector<MonitorDesc> monitors) {
    HeadlessDriver* d = m_driver.get();
    // The new list is in place before the core is told, so whatever answers the change reads the
    // new monitors.
    Deliver({[d, monitors = std::move(monitors)] {
        d->monitors = monitors;
        host::MonitorsChanged();
    }});
}

std::vector<HWND> Desktop::Windows() const {
    return host::WindowsInZOrder();
}

std::optional<WindowDesc> Desktop::Describe(HWND hwnd) const {
    return host::DescribeWindow(hwnd);
}

HWND Desktop::FindWindow(std::u16string_view className,
                         std::optional<std::u16string_view> title) const {
    for (HWND hwnd : host::WindowsInZOrder()) {
        const auto desc = host::DescribeWindow(hwnd);
        // A window that can no longer be described is passed over. The title must match exactly,
        // while the class name follows the core's own comparison.
        if (desc && host::SameClassName(desc->className, className) &&
            (!title || desc->title == *title))
            return hwnd;
    }
    return nullptr;
}

// Inside the class, Frame names this method, so the type needs its namespace. A window that has
// presented nothing gives a default frame.
headless::Frame Desktop::Frame(HWND hwnd) const {
    const auto it = m_driver->frames.find(hwnd);
    return it == m_driver->frames.end() ? headless::Frame() : it->second;
}

HWND Desktop::ActiveWindow() const {
    return GetActiveWindow();
}

HWND Desktop::Focus() const {
    return GetFocus();
}

CursorShape Desktop::Cursor() const {
    return m_driver->cursorShape;
}

POINT Desktop::CursorPos() const {
    return m_driver->cursor;
}

void Desktop::SetDriverMovesWindows(bool moves) {
    m_driver->driverMovesWindows = moves;
}

std::optional<std::u16string> Desktop::ClipboardText() const {
    if (auto bytes = host::ClipboardData(CF_UNICODETEXT))
        return pixels::Utf16Text(*bytes);
    // When the core holds other formats but no text, the answer is nothing: the foreign contents
    // are not the current clipboard then.
    if (!host::ClipboardFormats().empty())
        return std::nullopt;
    if (auto foreign = m_driver->ReadForeignClipboard(CF_UNICODETEXT))
        return pixels::Utf16Text(*foreign);
    return std::nullopt;
}

std::optional<headless::Frame> Desktop::ClipboardImage() const {
    if (const auto picture = host::ClipboardPicture()) {
        // The widening comes first so that the whole product is computed in size_t and not in int.
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(picture->width) * picture->height *
                                       4);
        // Rows are copied one by one because the source's stride may exceed width * 4: a picture 3
        // pixels wide takes 12 bytes a row in the result, whatever the stride.
        for (int y = 0; y < picture->height; ++y)
            std::memcpy(bgra.data() + static_cast<std::size_t>(y) * picture->width * 4,
                        picture->bits + static_cast<std::size_t>(y) * picture->stride,
                        static_cast<std::size_t>(picture->width) * 4);
        return headless::Frame(picture->width, picture->height, std::move(bgra));
    }
    if (!host::ClipboardFormats().empty())
        return std::nullopt;
    // A foreign picture is kept as PNG bytes under CF_BITMAP, unlike the core's raw pixels, and
    // gives nothing when it cannot be decoded.
    if (auto foreign = m_driver->ReadForeignClipboard(CF_BITMAP))
        return DecodePng(*foreign);
    return std::nullopt;
}

std::vector<UINT> Desktop::ClipboardFormats() const {
    auto formats = host::ClipboardFormats();
    if (formats.empty())
        formats = m_driver->ForeignClipboardFormats();
    return formats;
}

void Desktop::SetForeignClipboardText(std::u16string_view text) {
    HeadlessDriver* d = m_driver.get();
    Deliver({[d, bytes = pixels::Utf16Bytes(text)] {
        // The whole foreign clipboard is replaced, so an earlier picture goes away with it. The
        // data is stored before the core learns that the clipboard was taken, so a reader reacting
        // to that finds the new text.
        d->foreignClipboard = {{CF_UNICODETEXT, bytes}};
        host::ClipboardTakenOutside();
    }});
}

void Desktop::SetForeignClipboardImage(std::vector<std::uint8_t> png) {
    HeadlessDriver* d = m_driver.get();
    Deliver({[d, png = std::move(png)] {
        d->foreignClipboard = {{CF_BITMAP, png}};
        host::ClipboardTakenOutside();
    }});
}

void Desktop::HoldClipboard(bool held) {
    m_driver->clipboardHeldOutside = held;
}

int Desktop::ClipboardChanges() const {
    return m_driver->clipboardChanges;
}

void Desktop::AnswerMessageBox(int answer) {
    // Answers are queued, not delivered as an event, so they must be given before the call that
    // makes the program show the box.
    m_driver->messageBoxAnswers.push_back(answer);
}

const std::vector<MessageBoxRecord>& Desktop::MessageBoxes() const {
    // The reference is to the driver's own list, which later calls may extend; copy it to compare
    // before and after, or to keep it beyond the desktop.
    return m_driver->messageBoxes;
}

void Desktop::AnswerSaveDialog(std::optional<std::u16string> path) {
    m_driver->saveAnswers.push_back(std::move(path));
}

const std::vector<SaveDialogRecord>& Desktop::SaveDialogs() const {
    return m_driver->saveDialogs;
}

const std::vector<std::u16string>& Desktop::ShellOpens() const {
    return m_driver->shellOpens;
}

void Desktop::SetShellOpenSucceeds(bool succeeds) {
    m_driver->shellOpenSucceeds = succeeds;
}

} // namespace win32::headless
