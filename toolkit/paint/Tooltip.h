// A window's tooltip: a small topmost tool window near the pointer that never takes activation.
#pragma once

#include "toolkit/render/Font.h"

#include "platform/win32.h"

#include <string>
#include <string_view>

namespace DuiLib {

class Tooltip {
public:
    static constexpr std::u16string_view kClassName = u"VelloraTooltip";
    // Below and right of the pointer's hot spot, clear of the arrow.
    static constexpr win32::POINT kOffset{2, 20};
    static constexpr win32::DWORD kBackColour = 0xFFFFFFE1;
    static constexpr win32::DWORD kBorderColour = 0xFF767676;
    static constexpr win32::DWORD kTextColour = 0xFF000000;

    Tooltip() = default;
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;
    ~Tooltip();

    // Shows text (lines broken at "\r\n") near the pointer at screen, kept on the pointer's
    // monitor; the window is made on first use, owned by owner. False when it cannot be shown.
    bool Show(win32::HWND owner, win32::POINT screen, std::u16string_view text,
              const FontSpec& font);
    void Hide();
    bool IsShown() const;
    win32::HWND GetWindow() const { return m_hwnd; }
    const std::u16string& GetText() const { return m_text; }

private:
    static win32::LRESULT Procedure(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam,
                                    win32::LPARAM lParam);
    void Paint();

    win32::HWND m_hwnd = nullptr;
    std::u16string m_text;
    FontSpec m_font;
};

} // namespace DuiLib
