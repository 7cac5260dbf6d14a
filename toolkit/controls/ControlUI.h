// The plain control: name, text, state, geometry, custom attributes and the cover control.
#pragma once

#include "toolkit/controls/EventUI.h"

#include "platform/win32.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace DuiLib {

class CPaintManagerUI;

// Filters of a search for the control at a point.
enum FindFlag : unsigned {
    kFindVisible = 1u << 0, // skip hidden controls and what they hold
    kFindEnabled = 1u << 1, // skip disabled controls
    kFindHitTest = 1u << 2, // skip controls that take no mouse input
};

class CControlUI {
public:
    CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;
    virtual ~CControlUI();

    virtual std::u16string_view GetClass() const { return u"CControlUI"; }

    const std::u16string& GetName() const { return m_name; }
    void SetName(std::u16string_view name) { m_name = name; }
    virtual std::u16string GetText() const { return m_text; }
    virtual void SetText(std::u16string_view text);
    const std::u16string& GetToolTip() const { return m_toolTip; }
    void SetToolTip(std::u16string_view toolTip) { m_toolTip = toolTip; }

    bool IsVisible() const { return m_visible; }
    // Visible together with every parent.
    bool IsShown() const;
    virtual void SetVisible(bool visible);
    bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    bool IsMouseEnabled() const { return m_mouseEnabled; }
    void SetMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }
    bool IsKeyboardEnabled() const { return m_keyboardEnabled; }
    void SetKeyboardEnabled(bool enabled) { m_keyboardEnabled = enabled; }

    // Whether a click or the Tab key may give the control the keyboard focus.
    virtual bool AcceptsFocus() const { return false; }
    // Whether the Tab key is typed into the control instead of moving the focus.
    virtual bool WantsTab() const { return false; }
    bool IsFocused() const;
    virtual void SetFocus();

    const win32::RECT& GetPos() const { return m_rect; }
    virtual void SetPos(const win32::RECT& rect);
    int GetFixedWidth() const { return m_fixedWidth; }
    void SetFixedWidth(int width) { m_fixedWidth = width; }
    int GetFixedHeight() const { return m_fixedHeight; }
    void SetFixedHeight(int height) { m_fixedHeight = height; }
    const win32::RECT& GetPadding() const { return m_padding; }
    void SetPadding(const win32::RECT& padding) { m_padding = padding; }
    win32::DWORD GetBkColor() const { return m_bkColor; }
    void SetBkColor(win32::DWORD colour);
    const std::u16string& GetBkImage() const { return m_bkImage; }
    void SetBkImage(std::u16string_view image);

    CPaintManagerUI* GetManager() const { return m_manager; }
    CControlUI* GetParent() const { return m_parent; }
    // Connects the control (and what it holds) to a paint manager; with init, its name enters the
    // manager's table of named controls.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);

    // The control drawn over this one, shown and hidden with it.
    CControlUI* GetCover() const { return m_cover.get(); }
    void SetCover(std::unique_ptr<CControlUI> cover);

    // This control and everything it holds, parents before children, in drawing order.
    virtual void ForEach(const std::function<void(CControlUI&)>& visit);
    // The topmost control at a client point that passes the filters, or null.
    virtual CControlUI* FindControlAt(win32::POINT point, unsigned flags);

    virtual void DoEvent(TEventUI& event);
    // A click or the keyboard's equivalent; false when the control cannot act now.
    virtual bool Activate();
    virtual void DoPaint(win32::HDC dc, const win32::RECT& paintArea);
    void Invalidate();

    // One markup attribute; names this kind does not know are kept as custom values.
    virtual void SetAttribute(std::u16string_view name, std::u16string_view value);
    // A list of name="value" pairs separated by single spaces.
    void ApplyAttributeList(std::u16string_view list);
    void AddCustomAttribute(std::u16string_view name, std::u16string_view value);
    const std::u16string* GetCustomAttribute(std::u16string_view name) const;

protected:
    CControlUI* FindCoverAt(win32::POINT point, unsigned flags);
    bool PassesFilters(unsigned flags) const;

    CPaintManagerUI* m_manager = nullptr;
    CControlUI* m_parent = nullptr;
    std::unique_ptr<CControlUI> m_cover;
    std::u16string m_name;
    std::u16string m_text;
    std::u16string m_toolTip;
    std::u16string m_bkImage;
    std::map<std::u16string, std::u16string, std::less<>> m_customAttributes;
    win32::RECT m_rect{};
    win32::RECT m_padding{};
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
    win32::DWORD m_bkColor = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_mouseEnabled = true;
    bool m_keyboardEnabled = true;
};

} // namespace DuiLib
