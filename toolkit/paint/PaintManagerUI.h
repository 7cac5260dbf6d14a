// The paint manager of one window: owns its control tree, routes the window's messages to the
// controls, sends their notifications, and keeps the window's attributes, styles, fonts and
// images, beside the tables that all windows share.
#pragma once

#include "toolkit/controls/ControlUI.h"
#include "toolkit/core/UIString.h"
#include "toolkit/paint/WindowAttributes.h"
#include "toolkit/render/Font.h"
#include "toolkit/window/MessageFilterUI.h"
#include "toolkit/window/NotifyUI.h"

#include "platform/win32.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace DuiLib {

class ImageCache;
class WindowAccessible;
class Tooltip;
struct CachedImage;
struct ImageDescriptor;

class CPaintManagerUI {
public:
    CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;
    ~CPaintManagerUI();

    // Toolkit-wide: the instance, the resource path and the skin package.
    static void SetInstance(win32::HINSTANCE instance);
    static win32::HINSTANCE GetInstance();
    static UiString GetInstancePath();
    static void SetResourcePath(std::u16string_view path);
    static const UiString& GetResourcePath();
    static void SetResourceZip(const void* data, std::size_t size, const char* password);
    static void SetResourceZip(std::u16string_view fileName, const char* password);

    // Toolkit-wide: the message loops. TranslateMessage offers a message to the pre-translation
    // filters of the window it is for; true when a filter took it.
    static bool TranslateMessage(const win32::MSG* msg);
    static void MessageLoop();

    void Init(win32::HWND hwnd, std::u16string_view name = {});
    win32::HWND GetPaintWindow() const { return m_hwnd; }
    const UiString& GetName() const { return m_name; }

    // Takes the control tree, connects it and lays it out in the client area.
    bool AttachDialog(std::unique_ptr<CControlUI> root);
    CControlUI* GetRoot() const { return m_root.get(); }
    // Enters a control's name into the table of named controls (the first of a name stays).
    void InitControl(CControlUI* control);
    // Forgets every reference to the control and to what it holds.
    void ReapObjects(CControlUI* control);
    void NeedUpdate();
    void Invalidate(const win32::RECT& rect);

    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    // At once, or with async once the message loop comes back to the window.
    void SendNotify(TNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, std::u16string_view type, win32::WPARAM wParam = 0,
                    win32::LPARAM lParam = 0, bool async = false);

    CControlUI* GetFocus() const { return m_focus; }
    // The control under the mouse, and the one the left button was pressed on.
    CControlUI* GetHot() const { return m_hot; }
    // The window that shows tooltips, null before the first one; the control whose tip shows.
    win32::HWND GetTooltipWindow() const;
    CControlUI* GetTooltipControl() const { return m_tooltipControl; }
    CControlUI* GetPushed() const { return m_pushed; }
    // What the control's tooltip shows: its text and the keys that reach it.
    static std::u16string ToolTipText(const CControlUI& control);
    // A timer of the control: it gets UiEvent::Timer with the id every elapse milliseconds until
    // it is killed or the control is reaped. Setting it again restarts it.
    bool SetTimer(CControlUI* control, win32::UINT id, win32::UINT elapseMs);
    bool KillTimer(CControlUI* control, win32::UINT id);

    // Moves the keyboard focus, sending "killfocus" and "setfocus" at once.
    void SetFocus(CControlUI* control);
    // Told, for every window, which control has the keyboard now: after the focus moved to it,
    // when its window got the keyboard back (after a dialog, say), and null when the window lost
    // it. One observer for the process (an accessibility bridge); an empty one stops it.
    using FocusObserver = std::function<void(CPaintManagerUI& manager, CControlUI* control)>;
    static void SetFocusObserver(FocusObserver observer);
    // Whether the focused control shows a focus ring: once the keyboard moved the focus, until
    // a click does.
    bool ShowsFocusCues() const { return m_focusCues; }
    void SetFocusCues(bool shown);
    // Whether the control stands in the window's tree now.
    bool Contains(const CControlUI* control) const;
    // Tab order: the focusable controls in tree order, wrapping around.
    bool SetNextTabControl(bool forward = true);
    CControlUI* FindControl(std::u16string_view name) const;
    // The topmost visible control at a client point.
    CControlUI* FindControl(win32::POINT point) const;

    // What assistive technology reads of the window (WM_GETOBJECT): made on first use.
    WindowAccessible& GetAccessible();
    // Runs the control's accessible action once the message loop comes back to the window.
    bool PostAccessibleAction(CControlUI* control);

    bool MessageHandler(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                        win32::LRESULT& result);
    bool PreMessageHandler(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                           win32::LRESULT& result);

    // Window attributes of the layout's root element.
    void SetWindowAttribute(std::u16string_view name, std::u16string_view value);
    const WindowAttributes& GetWindowAttributes() const { return m_attributes; }
    const UiString* GetWindowCustomAttribute(std::u16string_view name) const;
    win32::SIZE GetInitSize() const { return m_attributes.initSize; }
    void SetInitSize(int width, int height);
    const win32::RECT& GetSizeBox() const { return m_attributes.sizeBox; }
    void SetSizeBox(const win32::RECT& sizeBox) { m_attributes.sizeBox = sizeBox; }
    const win32::RECT& GetCaptionRect() const { return m_attributes.caption; }
    void SetCaptionRect(const win32::RECT& caption) { m_attributes.caption = caption; }
    win32::SIZE GetRoundCorner() const { return m_attributes.roundCorner; }
    win32::SIZE GetMinInfo() const { return m_attributes.minInfo; }
    win32::SIZE GetMaxInfo() const { return m_attributes.maxInfo; }
    bool IsShowUpdateRect() const { return m_attributes.showDirty; }
    bool IsNoActivate() const { return m_attributes.noActivate; }
    bool IsLayered() const { return m_attributes.layered; }
    win32::BYTE GetOpacity() const { return m_attributes.opacity; }
    void SetOpacity(win32::BYTE opacity);
    const ShadowSettings& GetShadow() const { return m_attributes.shadow; }
    ShadowSettings& GetShadow() { return m_attributes.shadow; }

    // Named attribute lists: the window's table first, then the shared one (exact names).
    void AddStyle(std::u16string_view name, std::u16string_view value, bool shared = false);
    const UiString* GetStyle(std::u16string_view name) const;
    static void RemoveAllSharedStyles();

    // Fonts by id: the window's table first, then the shared one.
    void AddFont(int id, const FontSpec& font, bool shared = false, bool makeDefault = false);
    const FontSpec* GetFont(int id) const;
    const FontSpec& GetDefaultFont() const;
    static void RemoveAllSharedFonts();

    // Images by name: the window's table first, then the shared one.
    const CachedImage* GetImage(std::u16string_view name) const;
    // As GetImage, and loaded from the skin into the window's table when missing; null when it
    // cannot be loaded.
    const CachedImage* GetImageEx(std::u16string_view name, std::u16string_view resType = {},
                                  win32::DWORD mask = 0, bool useHsl = false);
    // Takes the bitmap; an entry of the same name is replaced and its bitmap deleted. Null (and
    // the bitmap deleted) when the name is empty or the handle is no 32-bit bitmap.
    const CachedImage* AddImage(std::u16string_view name, win32::HBITMAP bitmap, int width,
                                int height, bool alpha, bool shared = false);
    // Deletes the entry and its bitmap; false when there is none.
    bool RemoveImage(std::u16string_view name, bool shared = false);
    void RemoveAllImages();
    static void RemoveAllSharedImages();
    ImageCache& GetImageCache() { return *m_images; }
    // A descriptor's image, loaded from the skin into the window's table when missing; null when
    // it cannot be loaded (and not tried again until the descriptor is set anew).
    const CachedImage* GetImageFor(const ImageDescriptor& descriptor);
    static ImageCache& GetSharedImageCache();

    // Language texts, one table for the process.
    static void AddMultiLanguageString(int id, std::u16string_view text);
    static const UiString* GetMultiLanguageString(int id);
    static void RemoveAllMultiLanguageStrings();
    static UiString ProcessMultiLanguageTokens(std::u16string_view text);

private:
    CControlUI* FindEventTarget(win32::POINT point) const;
    void SendEvent(CControlUI* control, UiEvent type, win32::WPARAM key = 0,
                   win32::POINT mouse = {}, win32::WPARAM wParam = 0, win32::LPARAM lParam = 0);
    void LayoutRoot();
    void FlushAsyncNotifications();
    // WM_GETOBJECT and the posted accessible actions.
    bool HandleAccessibleMessage(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                 win32::LRESULT& result);
    void AnnounceFocus();
    bool HandleMouse(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);
    // One function per mouse message; true when a control took it.
    bool MouseMoved(win32::WPARAM keys, win32::POINT point);
    void MouseLeft();
    bool LeftButtonDown(bool doubleClick, win32::WPARAM keys, win32::POINT point);
    bool LeftButtonUp(win32::WPARAM keys, win32::POINT point);
    void CaptureChanged(win32::HWND newCapture);
    bool RightButton(bool down, win32::WPARAM keys, win32::POINT point);
    bool Wheel(win32::WPARAM wParam, win32::LPARAM lParam);
    void ApplyTrackSizes(win32::MINMAXINFO* info) const;
    bool HandleKeyboard(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);
    void HandlePaint();
    void PaintLayeredGround(RenderTarget& target, const win32::RECT& area);
    bool HandleSetCursor(win32::WPARAM wParam, win32::LPARAM lParam);
    bool HandleTimer(win32::WPARAM nativeId);
    void ShowTooltip(win32::POINT point);
    void HideTooltip();
    // A control's "hotkey": the control acts as if clicked, the focus staying where it was.
    bool HandleHotkey(win32::WPARAM key, win32::LPARAM lParam);
    void TellFocusObserver(CControlUI* control);
    static FocusObserver& FocusObserverSlot();
    // Alt and a control's shortcut character: the control acts as if clicked (or is focused).
    bool HandleShortcut(char16_t character);

    win32::HWND m_hwnd = nullptr;
    UiString m_name;
    std::unique_ptr<CControlUI> m_root;
    std::map<UiString, CControlUI*, std::less<>> m_namedControls;
    std::vector<IMessageFilterUI*> m_preFilters;
    std::vector<INotifyUI*> m_notifiers;
    std::vector<TNotifyUI> m_asyncNotifications;
    struct ControlTimer {
        CControlUI* control;
        win32::UINT id;
        win32::UINT_PTR nativeId;
    };
    std::vector<ControlTimer> m_timers;
    win32::UINT_PTR m_nextTimerId = kFirstControlTimer;
    // Native ids of control timers start here, clear of the window's own timer ids.
    static constexpr win32::UINT_PTR kFirstControlTimer = 0x4000;
    CControlUI* m_focus = nullptr;
    CControlUI* m_hot = nullptr;
    CControlUI* m_pushed = nullptr;
    CControlUI* m_tooltipControl = nullptr; // whose tooltip shows
    std::unique_ptr<Tooltip> m_tooltip;
    bool m_needLayout = false;
    bool m_windowInitSent = false;
    bool m_trackingMouse = false;
    bool m_asyncPosted = false;
    bool m_focusCues = false;

    WindowAttributes m_attributes;
    std::map<UiString, UiString, std::less<>> m_styles;
    std::map<int, FontSpec> m_fonts;
    std::unique_ptr<FontSpec> m_defaultFont;
    std::unique_ptr<ImageCache> m_images;
    std::vector<CControlUI*> m_accessibleActions;
    bool m_accessibleActionPosted = false;
    std::unique_ptr<WindowAccessible> m_accessible;
};

} // namespace DuiLib
