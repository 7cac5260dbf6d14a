// The plain control: name, text, state, geometry, colours, images, painting and the cover.
#pragma once

#include "toolkit/controls/AttributeTable.h"
#include "toolkit/controls/EventUI.h"
#include "toolkit/core/Hotkey.h"
#include "toolkit/render/ControlPainting.h"
#include "toolkit/render/ImageDescriptor.h"

#include "platform/win32.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace DuiLib {

class CPaintManagerUI;
class ControlAccessible;
class RenderTarget;

// Filters of a search for the control at a point.
enum FindFlag : unsigned {
    kFindVisible = 1u << 0, // skip hidden controls and what they hold
    kFindEnabled = 1u << 1, // skip disabled controls
    kFindHitTest = 1u << 2, // skip controls that take no mouse input
};

// "float" with four fractions: each edge keeps its offset from the point at that fraction of
// the parent's width (left, right) or height (top, bottom).
struct FloatFractions {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// An image attribute as written and as read.
struct ImageAttribute {
    std::u16string text;
    ImageDescriptor descriptor;
    bool IsEmpty() const { return descriptor.IsEmpty(); }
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
    // Every "<n>" becomes a line break.
    void SetToolTip(std::u16string_view toolTip);
    const std::u16string& GetUserData() const { return m_userData; }
    void SetUserData(std::u16string_view data) { m_userData = data; }
    win32::UINT_PTR GetTag() const { return m_tag; }
    void SetTag(win32::UINT_PTR tag) { m_tag = tag; }
    char16_t GetShortcut() const { return m_shortcut; }
    // "hotkey": a key with Ctrl, Shift or Alt that acts as a click on the control from anywhere
    // in the window.
    const Hotkey& GetHotkey() const { return m_hotkey; }
    // The keys that reach the control, as its tooltip names them: "Ctrl+S, Alt+S".
    std::u16string GetKeyNames() const;
    bool IsContextMenuUsed() const { return m_menu; }
    const std::u16string& GetVirtualWnd() const { return m_virtualWnd; }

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
    // Under the mouse (set by the paint manager's mouse-enter and mouse-leave events).
    bool IsHot() const { return m_hot; }

    // Whether a click or the Tab key may give the control the keyboard focus.
    virtual bool AcceptsFocus() const { return false; }
    // Whether the Tab key is typed into the control instead of moving the focus.
    virtual bool WantsTab() const { return false; }
    bool IsFocused() const;
    virtual void SetFocus();

    const win32::RECT& GetPos() const { return m_rect; }
    virtual void SetPos(const win32::RECT& rect);
    // "pos": the place of a floating control, left and top from the parent's top-left corner.
    const win32::RECT& GetFixedPos() const { return m_fixedPos; }
    void SetFixedPos(const win32::RECT& pos);
    int GetFixedWidth() const { return m_fixedWidth; }
    void SetFixedWidth(int width);
    int GetFixedHeight() const { return m_fixedHeight; }
    void SetFixedHeight(int height);
    int GetMinWidth() const { return m_minWidth; }
    void SetMinWidth(int width);
    int GetMaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(int width);
    int GetMinHeight() const { return m_minHeight; }
    void SetMinHeight(int height);
    int GetMaxHeight() const { return m_maxHeight; }
    void SetMaxHeight(int height);
    const win32::RECT& GetPadding() const { return m_padding; }
    void SetPadding(const win32::RECT& padding);
    bool IsFloat() const { return m_float; }
    void SetFloat(bool isFloat);
    bool HasFloatFractions() const { return m_hasFractions; }
    const FloatFractions& GetFloatFractions() const { return m_fractions; }
    // The size the control asks of a layout that offers available; 0 in a dimension leaves it to
    // the layout.
    virtual win32::SIZE EstimateSize(win32::SIZE available);
    // Places a floating control by "pos" (and its fractions) inside its parent's rectangle.
    void PlaceFloat(const win32::RECT& parent);

    win32::DWORD GetBkColor() const { return m_background.colour; }
    void SetBkColor(win32::DWORD colour);
    win32::DWORD GetBkColor2() const { return m_background.colour2; }
    void SetBkColor2(win32::DWORD colour);
    win32::DWORD GetBkColor3() const { return m_background.colour3; }
    void SetBkColor3(win32::DWORD colour);
    win32::DWORD GetHotBkColor() const { return m_background.hot; }
    void SetHotBkColor(win32::DWORD colour);
    const std::u16string& GetBkImage() const { return m_bkImage.text; }
    void SetBkImage(std::u16string_view image);
    win32::DWORD GetBorderColor() const { return m_border.colour; }
    void SetBorderColor(win32::DWORD colour);
    win32::DWORD GetFocusBorderColor() const { return m_border.focusColour; }
    void SetFocusBorderColor(win32::DWORD colour);
    const win32::RECT& GetBorderSize() const { return m_border.widths; }
    void SetBorderSize(const win32::RECT& widths);
    int GetBorderStyle() const { return m_border.penStyle; }
    win32::SIZE GetBorderRound() const { return m_border.round; }
    bool IsColorHsl() const { return m_colorHsl; }

    // The state images that every control keeps (second descriptor form).
    const std::u16string& GetStateImage(int state) const;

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
    // Paints the control where it meets paintArea: background colour, background image, state
    // images, text, border.
    virtual void DoPaint(win32::HDC dc, const win32::RECT& paintArea);
    void Invalidate();
    // The cursor while the mouse is at point over the control; null for the window's own.
    virtual win32::LPCWSTR CursorAt(win32::POINT point) const;

    // The attributes this kind reads, each a name and how its value is applied.
    static std::span<const AttributeRow<CControlUI>> AttributeRows();
    // One markup attribute; names this kind does not know are kept as custom values.
    virtual void SetAttribute(std::u16string_view name, std::u16string_view value);
    // What assistive technology reads of the control: made on first use.
    ControlAccessible& GetAccessible();
    ControlAccessible* FindAccessible() const { return m_accessible.get(); }
    // A list of name="value" pairs separated by single spaces.
    void ApplyAttributeList(std::u16string_view list);
    void AddCustomAttribute(std::u16string_view name, std::u16string_view value);
    const std::u16string* GetCustomAttribute(std::u16string_view name) const;

protected:
    // Background colour, background image, state images, text and border, where they meet the
    // area; then the cover over them.
    void PaintOwnParts(win32::HDC dc, const win32::RECT& paintArea);
    void PaintCover(win32::HDC dc, const win32::RECT& paintArea);
    virtual void PaintBkColor(RenderTarget& target);
    virtual void PaintBkImage(RenderTarget& target);
    virtual void PaintStatusImage(RenderTarget& target);
    virtual void PaintText(RenderTarget& target);
    virtual void PaintBorder(RenderTarget& target);
    // The ring that shows the keyboard focus on a control that has it: none by default.
    virtual void PaintFocusRing(RenderTarget& target);
    // A ring drawn around area, in the "focusbordercolor" when set.
    void DrawFocusRing(RenderTarget& target, const win32::RECT& area) const;
    // The background state: hot for every control; buttons add pushed.
    virtual ControlState BackgroundState() const;

    // Draws a descriptor over the control; false when nothing was drawn.
    bool DrawImage(RenderTarget& target, const ImageAttribute& image);
    // The state images in their order of precedence (disabled, hot, focused, else normal), for
    // kinds that draw them.
    void DrawStateImages(RenderTarget& target);
    // Sets an image attribute anew: an image that failed to load is tried again.
    void SetImage(ImageAttribute& image, std::u16string_view text, DescriptorForm form);

    CControlUI* FindCoverAt(win32::POINT point, unsigned flags);
    bool PassesFilters(unsigned flags) const;
    void NeedParentUpdate();

    CPaintManagerUI* m_manager = nullptr;
    CControlUI* m_parent = nullptr;
    std::unique_ptr<CControlUI> m_cover;
    std::u16string m_name;
    std::u16string m_text;
    std::u16string m_toolTip;
    std::u16string m_userData;
    std::u16string m_virtualWnd;
    win32::UINT_PTR m_tag = 0;
    char16_t m_shortcut = 0;
    Hotkey m_hotkey;
    bool m_menu = false;
    ImageAttribute m_bkImage;
    ImageAttribute m_stateImages[5]; // normal, hot, pushed, focused, disabled
    std::map<std::u16string, std::u16string, std::less<>> m_customAttributes;
    win32::RECT m_rect{};
    win32::RECT m_fixedPos{};
    win32::RECT m_padding{};
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
    int m_minWidth = 0;
    int m_minHeight = 0;
    int m_maxWidth = 9999;
    int m_maxHeight = 9999;
    bool m_float = false;
    bool m_hasFractions = false;
    FloatFractions m_fractions;
    BackgroundColours m_background;
    BorderStyle m_border;
    bool m_colorHsl = false;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_mouseEnabled = true;
    bool m_keyboardEnabled = true;
    bool m_hot = false;

private:
    struct Apply; // the setters of the attribute table
    // Tells its listener of its end, which reads nothing of the control any more.
    std::unique_ptr<ControlAccessible> m_accessible;
};

// State image indices of CControlUI::GetStateImage.
enum StateImage : int {
    kNormalImage = 0,
    kHotImage = 1,
    kPushedImage = 2,
    kFocusedImage = 3,
    kDisabledImage = 4
};

} // namespace DuiLib
