// The native window of a toolkit window: class registration, the window procedure, showing,
// centring, the modal loop and closing with a code.
#pragma once

#include "platform/win32.h"

#include <string>

namespace DuiLib {

class CWindowWnd {
public:
    CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    win32::HWND GetHWND() const { return m_hwnd; }

    win32::HWND OpenNative(win32::HWND parent, std::u16string_view text, win32::DWORD style,
                           win32::DWORD exStyle, int x, int y, int width, int height,
                           win32::HMENU menu = nullptr);
    void ShowNative(bool show = true, bool takeFocus = true);
    void CentreOnOwner();
    win32::UINT RunModal();
    void CloseWithCode(win32::UINT code = 0);
    win32::LRESULT Send(win32::UINT msg, win32::WPARAM wParam = 0, win32::LPARAM lParam = 0);
    win32::LRESULT Post(win32::UINT msg, win32::WPARAM wParam = 0, win32::LPARAM lParam = 0);

    // Overridable operations.
    virtual std::u16string WindowClassName() const = 0;
    // An existing class to build on; none, so that a class of our own is registered.
    virtual std::u16string SuperClassName() const { return {}; }
    virtual win32::UINT WindowClassStyle() const { return win32::CS_DBLCLKS; }
    virtual win32::LRESULT RouteMessage(win32::UINT msg, win32::WPARAM wParam,
                                        win32::LPARAM lParam);
    virtual void AfterDestroy(win32::HWND hwnd);
    virtual ~CWindowWnd();

protected:
    static win32::LRESULT WindowProcedure(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam,
                                          win32::LPARAM lParam);
    bool RegisterWindowClass();

    win32::HWND m_hwnd = nullptr;
    win32::HWND m_parent = nullptr;
    win32::WNDPROC m_previousProc = win32::DefWindowProcW;
    bool m_subclassed = false;
};

} // namespace DuiLib
