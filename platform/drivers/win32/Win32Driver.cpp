// The win32 driver: the core's windows, input, clipboard and dialogs through the system's own.
#include "platform/drivers/win32/Win32Driver.h"

#include "platform/core/Pixels.h"

#include <algorithm>

namespace win32 {

std::unique_ptr<Driver> CreateWin32Driver(const Win32Program& program, std::string* error) {
    auto driver = std::make_unique<windows::Win32Driver>();
    if (!driver->Open(program, error))
        return nullptr;
    return driver;
}

namespace windows {
namespace {

desktop::Handle H(HWND hwnd) {
    return static_cast<desktop::Handle>(hwnd);
}

HWND Core(desktop::Handle handle) {
    return static_cast<HWND>(handle);
}

desktop::Shown ShownOf(ShowState show) {
    return static_cast<desktop::Shown>(static_cast<int>(show));
}

} // namespace

bool Win32Driver::Open(const Win32Program& program, std::string* error) {
    m_desktop = desktop::Desktop::Open(*this, program.className, error);
    if (!m_desktop)
        return false;
    // A unit of the program is a whole number of pixels: 96 dpi and what rounds to it is 1.
    m_scale = std::clamp((m_desktop->Dpi() + 48) / 96, 1, 4);
    SetProgramIcon(program.iconGroupId);
    return true;
}

void Win32Driver::SetProgramIcon(WORD iconGroupId) {
    if (iconGroupId == 0)
        return;
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(iconGroupId), RT_GROUP_ICON);
    HGLOBAL data = resource ? LoadResource(nullptr, resource) : nullptr;
    const auto* bytes = data ? static_cast<const std::uint8_t*>(LockResource(data)) : nullptr;
    if (bytes == nullptr)
        return;
    const auto image = pixels::DecodeImage(
        pixels::IconImage({bytes, SizeofResource(nullptr, resource)}), pixels::Alpha::Straight);
    if (image)
        m_desktop->SetIcon({image->bgra.data(), image->width, image->height, image->width * 4});
}

desktop::Box Win32Driver::ToPixels(const RECT& units) const {
    return {units.left * m_scale, units.top * m_scale, units.right * m_scale,
            units.bottom * m_scale};
}

RECT Win32Driver::ToUnits(const desktop::Box& pixels) const {
    return {pixels.left / m_scale, pixels.top / m_scale, pixels.right / m_scale,
            pixels.bottom / m_scale};
}

POINT Win32Driver::ToUnits(desktop::Spot pixels) const {
    return {pixels.x / m_scale, pixels.y / m_scale};
}

desktop::Look Win32Driver::LookOf(const WindowDesc& window) const {
    desktop::Look look;
    look.title = window.title;
    look.owner = H(window.owner);
    look.style = window.style;
    look.exStyle = window.exStyle;
    look.bounds = ToPixels(window.bounds);
    look.show = ShownOf(window.show);
    look.topmost = window.topmost;
    look.enabled = window.enabled;
    look.layered = window.layered;
    look.opacity = window.opacity;
    for (const RECT& part : window.region)
        look.region.push_back(ToPixels(part));
    return look;
}

std::vector<MonitorDesc> Win32Driver::Monitors() {
    std::vector<MonitorDesc> list;
    for (const desktop::Monitor& monitor : m_desktop->Monitors())
        list.push_back({ToUnits(monitor.monitor), ToUnits(monitor.work), monitor.primary});
    return list;
}

POINT Win32Driver::CursorPos() {
    return ToUnits(m_desktop->Cursor());
}

void Win32Driver::SetCursorPos(POINT screen) {
    m_desktop->MoveCursor({screen.x * m_scale, screen.y * m_scale});
}

void Win32Driver::SetCursorShape(CursorShape shape) {
    m_desktop->SetCursorShape(static_cast<int>(shape));
}

std::uint64_t Win32Driver::NowMs() {
    return m_desktop->NowMs();
}

UINT Win32Driver::DoubleClickTime() {
    return m_desktop->DoubleClickTime();
}

UINT Win32Driver::CaretBlinkTime() {
    return m_desktop->CaretBlinkTime();
}

void Win32Driver::Wait(std::optional<std::uint64_t> deadlineMs) {
    m_desktop->Wait(deadlineMs);
}

void Win32Driver::WindowCreated(const WindowDesc& window) {
    m_desktop->Create(H(window.hwnd), LookOf(window));
}

void Win32Driver::WindowChanged(const WindowDesc& window, unsigned changes) {
    m_desktop->Change(H(window.hwnd), LookOf(window),
                      (changes & (kChangeBounds | kChangeShow)) != 0, (changes & kChangeShow) != 0,
                      (changes & kChangeRegion) != 0,
                      (changes & (kChangeAlpha | kChangeStyle)) != 0);
    if ((changes & (kChangeZOrder | kChangeShow)) != 0) {
        std::vector<desktop::Handle> order;
        for (HWND hwnd : host::WindowsInZOrder())
            order.push_back(H(hwnd));
        m_desktop->Restack(order);
    }
}

void Win32Driver::WindowDestroyed(HWND hwnd) {
    m_desktop->Destroy(H(hwnd));
}

void Win32Driver::Present(HWND hwnd, const PixelView& pixels, const RECT& dirty) {
    m_desktop->Present(H(hwnd), {pixels.bits, pixels.width, pixels.height, pixels.stride},
                       {dirty.left, dirty.top, dirty.right, dirty.bottom});
}

void Win32Driver::Activated(HWND hwnd) {
    m_desktop->Activate(H(hwnd));
}

void Win32Driver::CaptureChanged(HWND hwnd) {
    m_desktop->Capture(H(hwnd));
}

bool Win32Driver::BeginMoveSize(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT screen) {
    return m_desktop->StartMoveSize(H(hwnd), kind == MoveSizeKind::Size, static_cast<long>(hitCode),
                                    {screen.x * m_scale, screen.y * m_scale});
}

void Win32Driver::ClipboardChanged() {
    std::optional<std::u16string> text;
    if (const auto bytes = host::ClipboardData(CF_UNICODETEXT))
        text = pixels::Utf16Text(*bytes);
    std::optional<desktop::Picture> picture;
    if (const auto view = host::ClipboardPicture())
        picture = desktop::Picture{view->bits, view->width, view->height, view->stride};
    m_desktop->PublishClipboard(text, host::ClipboardData(CF_BITMAP), picture);
}

std::optional<std::vector<std::uint8_t>> Win32Driver::ReadForeignClipboard(UINT format) {
    if (format == CF_UNICODETEXT) {
        const auto text = m_desktop->ForeignText();
        return text ? std::optional(pixels::Utf16Bytes(*text)) : std::nullopt;
    }
    if (format != CF_BITMAP)
        return std::nullopt;
    bool isPng = false;
    auto file = m_desktop->ForeignPicture(&isPng);
    if (!file || isPng)
        return file;
    const auto image = pixels::DecodeImage(*file);
    if (!image)
        return std::nullopt;
    return pixels::EncodePng({image->bgra.data(), image->width, image->height, image->width * 4});
}

std::vector<UINT> Win32Driver::ForeignClipboardFormats() {
    std::vector<UINT> formats;
    if (m_desktop->ForeignHasText())
        formats.push_back(CF_UNICODETEXT);
    if (m_desktop->ForeignHasPicture())
        formats.push_back(CF_BITMAP);
    return formats;
}

int Win32Driver::OpenMessageBox(HWND owner, const std::u16string& text,
                                const std::u16string& caption, UINT type) {
    return m_desktop->OpenMessageBox(H(owner), text, caption, type);
}

std::optional<int> Win32Driver::MessageBoxEnded(int box) {
    return m_desktop->MessageBoxEnded(box);
}

void Win32Driver::CloseMessageBox(int box) {
    m_desktop->CloseMessageBox(box);
}

bool Win32Driver::OpenSaveDialog(const SaveDialogRequest& request) {
    desktop::SaveRequest out;
    out.owner = H(request.owner);
    out.title = request.title;
    out.fileName = request.fileName;
    out.folder = request.folder;
    out.filters = request.filters;
    out.filterIndex = request.filterIndex;
    out.flags = request.flags;
    out.defaultExtension = request.defaultExtension;
    out.maxFile = request.maxFile;
    return m_desktop->OpenSaveDialog(out);
}

std::optional<SaveDialogResult> Win32Driver::SaveDialogEnded() {
    const auto answer = m_desktop->SaveDialogEnded();
    if (!answer)
        return std::nullopt;
    SaveDialogResult result;
    result.end = answer->chosen ? SaveDialogEnd::Chosen : SaveDialogEnd::Cancelled;
    result.path = answer->path;
    result.filterIndex = answer->filterIndex;
    result.askedToReplace = answer->askedToReplace;
    return result;
}

void Win32Driver::CloseSaveDialog() {
    m_desktop->CloseSaveDialog();
}

void Win32Driver::RaiseModalDialog() {
    m_desktop->RaiseDialogs();
}

bool Win32Driver::ShellOpen(const std::u16string& target) {
    return m_desktop->ShellOpen(target);
}

void Win32Driver::ExitProcess(UINT code) {
    m_desktop->Exit(code);
}

void Win32Driver::PointerMoved(desktop::Spot screen) {
    host::MouseMove(ToUnits(screen));
}

void Win32Driver::PointerLeft() {
    host::MouseLeftAll();
}

void Win32Driver::Button(int button, bool down, desktop::Spot screen) {
    static constexpr host::MouseButton kButtons[] = {
        host::MouseButton::Left, host::MouseButton::Right, host::MouseButton::Middle};
    host::MouseButtonEvent(kButtons[button], down, ToUnits(screen));
}

void Win32Driver::Wheel(int delta, desktop::Spot screen) {
    host::MouseWheel(delta, ToUnits(screen));
}

void Win32Driver::Key(unsigned virtualKey, bool down) {
    host::Key(virtualKey, down);
}

void Win32Driver::Char(char16_t unit) {
    host::Char(unit);
}

void Win32Driver::CloseAsked(desktop::Handle window) {
    host::CloseRequested(Core(window));
}

void Win32Driver::Placed(desktop::Handle window, desktop::Box bounds) {
    host::MovedOrSized(Core(window), ToUnits(bounds));
}

void Win32Driver::StateChanged(desktop::Handle window, desktop::Shown show) {
    host::StateChangedOutside(Core(window), static_cast<ShowState>(static_cast<int>(show)));
}

void Win32Driver::ActiveChanged(desktop::Handle windowOrNull) {
    host::FocusChangedOutside(Core(windowOrNull));
}

bool Win32Driver::TrackSizes(desktop::Handle window, desktop::Spot* min, desktop::Spot* max) {
    if (!host::DescribeWindow(Core(window)))
        return false;
    const host::TrackSizes sizes = host::TrackSizesOf(Core(window));
    *min = {sizes.min.cx * m_scale, sizes.min.cy * m_scale};
    *max = {sizes.max.cx * m_scale, sizes.max.cy * m_scale};
    return true;
}

void Win32Driver::Dropped(desktop::Handle window, std::vector<std::u16string> paths,
                          desktop::Spot screen) {
    host::FilesDropped(Core(window), std::move(paths), ToUnits(screen));
}

void Win32Driver::DisplaysChanged() {
    host::MonitorsChanged();
}

void Win32Driver::ClipboardTaken() {
    host::ClipboardTakenOutside();
}

std::optional<desktop::Spot> Win32Driver::Caret() {
    const std::optional<RECT> caret = host::CaretRect();
    if (!caret)
        return std::nullopt;
    return desktop::Spot{caret->left * m_scale, caret->top * m_scale};
}

} // namespace windows
} // namespace win32
