// The base of every window of the program: one native window joined with one paint manager,
// skin loading at creation, message routing through overridable handlers, and notification
// routing by type.
#pragma once

#include "toolkit/controls/ButtonUI.h"
#include "toolkit/controls/ControlUI.h"
#include "toolkit/core/UIString.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/window/DialogBuilderCallback.h"
#include "toolkit/window/MessageFilterUI.h"
#include "toolkit/window/NotifyPump.h"
#include "toolkit/window/NotifyUI.h"
#include "toolkit/window/WindowWnd.h"

#include "platform/win32.h"

#include <span>

namespace DuiLib {

// Sent by the rich-edit context menu with the chosen item.
constexpr win32::UINT WM_MENU_ITEM_CHOSEN = win32::WM_USER + 121;

// Where a window's skin comes from.
enum SkinSourceKind : int {
    // SkinSource() hands these out as a plain int, so the compiler accepts an override that
    // returns a number outside 1 to 4.
    FromFolder = 1,
    FromPackageFile = 2,
    FromMarkupResource = 3,
    FromPackageResource = 4,
};

// A concrete window must at least supply SkinFolder, SkinFile and HandleDestroy, which are pure
// here. The paint manager is a member, so it lives exactly as long as the window object, while the
// two button pointers own nothing.
class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase();

    using MessageHandlerFn = win32::LRESULT (WindowImplBase::*)(win32::UINT, win32::WPARAM,
                                                                win32::LPARAM, bool&);
    // A message and the handler it goes to first.
    struct MessageRoute {
        win32::UINT msg;
        // Calls through a pointer to a virtual member are dispatched virtually, so a route naming
        // a handler of this class reaches the override in the derived window. A handler first
        // declared in a derived window needs a static_cast to this type to stand in a table.
        MessageHandlerFn handler;
    };

    // A message goes to its route's handler; unhandled, to HandleOtherMessage, then the paint
    // manager, then the default window procedure.
    win32::LRESULT RouteMessage(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam) final;
    // The routes of this window; a window may replace them with its own.
    virtual std::span<const MessageRoute> MessageRoutes() const;

    // Overridable operations, beside those of CWindowWnd.
    void AfterDestroy(win32::HWND hwnd) override;
    // The derived part is already gone when this body runs: a virtual call from here reaches this
    // class's version, and the pure ones must not be called at all.
    ~WindowImplBase() override;
    virtual void OnSkinReady() {}
    // Unlike the empty handlers below, this one has a body of its own. An override replaces it, so
    // it must call WindowImplBase::HandleClick to keep that behaviour.
    virtual void HandleClick(TNotifyUI& msg);
    virtual void HandleItemClick(TNotifyUI&) {}
    virtual void HandleItemDoubleClick(TNotifyUI&) {}
    virtual void HandleItemSelect(TNotifyUI&) {}
    virtual void HandleSelectChanged(TNotifyUI&) {}
    virtual void HandleItemActivate(TNotifyUI&) {}
    virtual void HandleValueChanged(TNotifyUI&) {}
    virtual void HandleHeaderClick(TNotifyUI&) {}
    virtual void HandleTabSelect(TNotifyUI&) {}
    virtual void HandleReturn(TNotifyUI&) {}
    virtual void HandleMouseEnter(TNotifyUI&) {}
    virtual void HandleMouseLeave(TNotifyUI&) {}
    // The result is a BOOL, which is an int: compare it with zero, not with TRUE.
    virtual win32::BOOL SetTopmost(bool topmost);
    virtual bool IsTopmost() const;
    virtual void RefreshTopmostButton();
    virtual UiString SkinFolder() const = 0;
    virtual UiString SkinFile() const = 0;
    // A bare pointer carries no ownership, so an override must return storage that outlives the
    // call, such as a literal; c_str() of a local string would dangle.
    virtual const char* SkinPassword() const { return ""; }
    virtual bool HandleDefaultKey(win32::WPARAM key);
    virtual int SkinSource() const { return FromFolder; }
    virtual UiString SkinPackageFile() const { return {}; }
    // A resource name, or an integer id packed as MAKEINTRESOURCEW does.
    virtual win32::LPCWSTR SkinResourceId() const { return u""; }
    // In this and the handlers below, the flag carries the verdict apart from the result, because
    // 0 is a proper answer to many messages and could not also mean "not handled". An override
    // should set the flag on every path instead of relying on the value it came in with.
    virtual win32::LRESULT HandleClose(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                       bool& handled);
    virtual win32::LRESULT HandleDestroy(win32::UINT msg, win32::WPARAM wParam,
                                         win32::LPARAM lParam, bool& handled) = 0;
    virtual win32::LRESULT HandleNcActivate(win32::UINT msg, win32::WPARAM wParam,
                                            win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleNcCalcSize(win32::UINT msg, win32::WPARAM wParam,
                                            win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleNcPaint(win32::UINT msg, win32::WPARAM wParam,
                                         win32::LPARAM lParam, bool& handled);
    // WM_NCHITTEST packs signed 16-bit screen coordinates into lParam. On a monitor left of the
    // primary one, x = -20 arrives as 0xFFEC and would read as 65516 if taken as unsigned.
    virtual win32::LRESULT HandleNcHitTest(win32::UINT msg, win32::WPARAM wParam,
                                           win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleGetMinMaxInfo(win32::UINT msg, win32::WPARAM wParam,
                                               win32::LPARAM lParam, bool& handled);
    // WM_MOUSEWHEEL carries screen coordinates, whereas the button and move messages carry client
    // coordinates, so the point must be converted before it is compared with a control's position.
    virtual win32::LRESULT HandleMouseWheel(win32::UINT msg, win32::WPARAM wParam,
                                            win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleMouseHover(win32::UINT msg, win32::WPARAM wParam,
                                            win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleSize(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                      bool& handled);
    virtual win32::LRESULT HandleMove(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                      bool& handled);
    virtual win32::LRESULT HandleChar(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                      bool& handled);
    // The system uses the low four bits of wParam for itself, so mask with 0xFFF0 before
    // comparing: 0xF032 becomes 0xF030, SC_MAXIMIZE.
    virtual win32::LRESULT HandleSysCommand(win32::UINT msg, win32::WPARAM wParam,
                                            win32::LPARAM lParam, bool& handled);
    // For WM_CREATE a result of -1 abandons the window and 0 lets creation go on.
    virtual win32::LRESULT HandleCreate(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                        bool& handled);
    virtual win32::LRESULT HandleKeyDown(win32::UINT msg, win32::WPARAM wParam,
                                         win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleKillFocus(win32::UINT msg, win32::WPARAM wParam,
                                           win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleSetFocus(win32::UINT msg, win32::WPARAM wParam,
                                          win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleLButtonDown(win32::UINT msg, win32::WPARAM wParam,
                                             win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleLButtonUp(win32::UINT msg, win32::WPARAM wParam,
                                           win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleRButtonDown(win32::UINT msg, win32::WPARAM wParam,
                                             win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleRButtonUp(win32::UINT msg, win32::WPARAM wParam,
                                           win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleMouseMove(win32::UINT msg, win32::WPARAM wParam,
                                           win32::LPARAM lParam, bool& handled);
    // Also receives messages whose route handler left them unhandled, so an override may see a
    // message that another handler has already acted on.
    virtual win32::LRESULT HandleOtherMessage(win32::UINT msg, win32::WPARAM wParam,
                                              win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleMenuCommand(win32::UINT msg, win32::WPARAM wParam,
                                             win32::LPARAM lParam, bool& handled);
    virtual win32::LRESULT HandleTimer(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                       bool& handled);

    // The operations of the other bases.
    void ReceiveNotification(TNotifyUI& msg) override;
    win32::LRESULT FilterMessage(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                 bool& handled) override;
    // Ownership of the control passes to the caller. The name is a view, not necessarily
    // NUL-terminated, and must be copied if it is kept.
    std::unique_ptr<CControlUI> CreateCustomControl(std::u16string_view className) override;

    CPaintManagerUI& GetPaintManager() { return m_paintManager; }
    // Sets the max button's images from the maximised state.
    void RefreshMaxButton();

protected:
    // The span owns nothing, so the entries need storage that outlasts the call, such as a static
    // table.
    std::span<const Entry> NotifyMap() const override;

    CPaintManagerUI m_paintManager;
    // Borrowed, and null until a control is assigned, so test it before use.
    CControlUI* m_maxButton = nullptr;
    CButtonUI* m_topmostButton = nullptr;

private:
    // Control never comes back from here, so callers need no error path after the call; returning
    // from the body would be undefined behaviour.
    [[noreturn]] static void FailSkinLoad();
    void PrepareResourcePath();
    bool PreparePackageResource();
    // The caller receives the only ownership of the control tree: if it drops the result, the tree
    // is freed and pointers kept into it dangle.
    std::unique_ptr<CControlUI> BuildSkin();
};

} // namespace DuiLib
