// The win32 driver in the core's terms: it turns the core's windows into system windows through
// desktop::Desktop, and what the system tells it into input for the core.
#pragma once

#include "platform/Driver.h"
#include "platform/drivers/win32/Desktop.h"
#include "platform/drivers/win32/Win32.h"

#include <map>
#include <memory>

namespace win32::windows {

class Win32Driver final : public Driver, private desktop::Events {
public:
    Win32Driver() = default;
    bool Open(const Win32Program& program, std::string* error);

    int Scale() override { return m_scale; }
    std::vector<MonitorDesc> Monitors() override;
    POINT CursorPos() override;
    void SetCursorPos(POINT screen) override;
    void SetCursorShape(CursorShape shape) override;
    std::uint64_t NowMs() override;
    UINT DoubleClickTime() override;
    UINT CaretBlinkTime() override;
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

    int OpenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                       UINT type) override;
    std::optional<int> MessageBoxEnded(int box) override;
    void CloseMessageBox(int box) override;
    bool OpenSaveDialog(const SaveDialogRequest& request) override;
    std::optional<SaveDialogResult> SaveDialogEnded() override;
    void CloseSaveDialog() override;
    void RaiseModalDialog() override;
    bool ShellOpen(const std::u16string& target) override;
    [[noreturn]] void ExitProcess(UINT code) override;

private:
    // desktop::Events
    void PointerMoved(desktop::Spot screen) override;
    void PointerLeft() override;
    void Button(int button, bool down, desktop::Spot screen) override;
    void Wheel(int delta, desktop::Spot screen) override;
    void Key(unsigned virtualKey, bool down) override;
    void Char(char16_t unit) override;
    void CloseAsked(desktop::Handle window) override;
    void Placed(desktop::Handle window, desktop::Box bounds) override;
    void StateChanged(desktop::Handle window, desktop::Shown show) override;
    void ActiveChanged(desktop::Handle windowOrNull) override;
    bool TrackSizes(desktop::Handle window, desktop::Spot* min, desktop::Spot* max) override;
    void Dropped(desktop::Handle window, std::vector<std::u16string> paths,
                 desktop::Spot screen) override;
    void DisplaysChanged() override;
    void ClipboardTaken() override;
    std::optional<desktop::Spot> Caret() override;

    desktop::Look LookOf(const WindowDesc& window) const;
    desktop::Box ToPixels(const RECT& units) const;
    RECT ToUnits(const desktop::Box& pixels) const;
    POINT ToUnits(desktop::Spot pixels) const;
    void SetProgramIcon(WORD iconGroupId);

    std::unique_ptr<desktop::Desktop> m_desktop;
    int m_scale = 1;
};

} // namespace win32::windows
