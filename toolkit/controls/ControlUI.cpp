// The plain control: name, text, state, geometry, colours, images, painting and the cover.
#include "toolkit/controls/ControlUI.h"

#include "toolkit/accessibility/ControlAccessible.h"

#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/paint/PaintTarget.h"
#include "toolkit/render/Geometry.h"
#include "toolkit/render/ImageCache.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace DuiLib {

using namespace win32;

namespace {

// Decimal fractions separated by single characters, read as far as they go.
FloatFractions ParseFractions(std::u16string_view text) {
    // strtod needs a null-terminated narrow string. Units above ASCII become '?', which it cannot
    // read as a number, so they can serve only as a separator or end the reading.
    std::string narrow;
    narrow.reserve(text.size());
    for (const char16_t unit : text)
        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
    // Numbers that are missing or unreadable stay 0: "0.5,0,1" gives 0.5, 0, 1, 0.
    double values[4] = {};
    const char* cursor = narrow.c_str();
    for (double& value : values) {
        char* end = nullptr;
        value = std::strtod(cursor, &end);
        // strtod leaves end at cursor when it finds no number, so "0.5,,1" stops at the second
        // comma and yields 0.5, 0, 0, 0.
        if (end == cursor)
            break;
        cursor = end;
        // The terminator must be caught here, since the step over the separator would otherwise
        // carry the cursor past the end of the string.
        if (*cursor == '\0')
            break;
        ++cursor; // exactly one separator
    }
    return FloatFractions{values[0], values[1], values[2], values[3]};
}

// A maximum below the minimum gives way to it.
int Clamp(int value, int low, int high) {
    // With low 100 and high 80, both 50 and 90 come out as 100. std::clamp is no substitute,
    // because its behaviour is undefined when the bounds are crossed.
    return value > high ? (high < low ? low : high) : (value < low ? low : value);
}

} // namespace

CControlUI::CControlUI() = default;

// By the time this body runs, any derived part is already destroyed, so virtual calls made from
// here reach the versions in this class.
CControlUI::~CControlUI() {
    // The cover goes first, while this control is still whole.
    m_cover.reset();
    // The cover has made its own call by now, from its own destructor, if it had a manager.
    if (m_manager != nullptr)
        m_manager->ReapObjects(this);
}

ControlAccessible& CControlUI::GetAccessible() {
    if (!m_accessible)
        m_accessible = std::make_unique<ControlAccessible>(*this);
    return *m_accessible;
}

// A new text is repainted but asks for no new layout. Setting the same text again costs nothing.
void CControlUI::SetText(std::u16string_view text) {
    if (m_text == text)
        return;
    m_text = text;
    Invalidate();
}

void CControlUI::SetToolTip(std::u16string_view toolTip) {
    m_toolTip.clear();
    // Near the end substr returns fewer than three units, which cannot equal the mark, so a
    // trailing "<n" is copied as it stands. "a<n>b" becomes a, carriage return, line feed, b.
    for (std::size_t i = 0; i < toolTip.size();) {
        if (toolTip.substr(i, 3) == u"<n>") {
            m_toolTip += u"\r\n";
            i += 3;
        } else {
            m_toolTip += toolTip[i++];
        }
    }
}

std::u16string CControlUI::GetKeyNames() const {
    std::u16string keys = HotkeyName(m_hotkey);
    if (const std::u16string alt = ShortcutName(m_shortcut); !alt.empty())
        keys += (keys.empty() ? u"" : u", ") + alt;
    return keys;
}

// A cover has the control under it as its parent, so it counts as hidden when that control is
// hidden, whatever its own flag says.
bool CControlUI::IsShown() const {
    for (const CControlUI* c = this; c != nullptr; c = c->m_parent)
        if (!c->m_visible)
            return false;
    return true;
}

// Invalidate ignores a control whose m_visible is false, so hiding has to request the repaint
// before the flag changes.
void CControlUI::SetVisible(bool visible) {
    if (m_visible == visible)
        return;
    // The area it covered needs repainting either way.
    if (!visible)
        Invalidate();
    m_visible = visible;
    // This test has to follow the change of m_visible, because IsShown reads it. Since IsShown
    // climbs the parents, the focus is also taken from a control held somewhere inside this one.
    if (!visible && m_manager != nullptr && m_manager->GetFocus() != nullptr &&
        !m_manager->GetFocus()->IsShown())
        m_manager->SetFocus(nullptr);
    NeedParentUpdate();
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // A disabled control is not hot. Enabling it again does not bring the hot state back; that
    // takes the next MouseEnter.
    if (!enabled)
        m_hot = false;
    // IsFocused is true only with a manager present, so m_manager needs no check of its own here.
    if (!enabled && IsFocused())
        m_manager->SetFocus(nullptr);
    Invalidate();
}

bool CControlUI::IsFocused() const {
    return m_manager != nullptr && m_manager->GetFocus() == this;
}

void CControlUI::SetFocus() {
    if (m_manager != nullptr)
        m_manager->SetFocus(this);
}

// The repaint is requested twice: first for the rectangle being left, then for the one taken up.
// Dropping the first would leave the old image of a moved control on screen.
void CControlUI::SetPos(const RECT& rect) {
    Invalidate();
    m_rect = rect;
    // An inverted rectangle shrinks to zero size at its left or top edge: left 10, right 5 becomes
    // left 10, right 10.
    if (m_rect.right < m_rect.left)
        m_rect.right = m_rect.left;
    if (m_rect.bottom < m_rect.top)
        m_rect.bottom = m_rect.top;
    // The cover takes the corrected rectangle, so the two always coincide after a move.
    if (m_cover)
        m_cover->SetPos(m_rect);
    Invalidate();
}

// The rectangle sets the size as well as the place: 10,20,110,50 gives a fixed width of 100 and a
// height of 30. The later of "pos" and "width" or "height" therefore decides the size. The edges
// are kept unchanged, since PlaceFloat uses right and bottom as offsets when there are fractions.
void CControlUI::SetFixedPos(const RECT& pos) {
    m_fixedPos = pos;
    m_fixedWidth = std::max(0, render::Width(pos));
    m_fixedHeight = std::max(0, render::Height(pos));
    NeedParentUpdate();
}

// A negative width becomes 0, which EstimateSize passes on as "the layout decides".
void CControlUI::SetFixedWidth(int width) {
    m_fixedWidth = width < 0 ? 0 : width;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int height) {
    m_fixedHeight = height < 0 ? 0 : height;
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int width) {
    m_minWidth = width < 0 ? 0 : width;
    NeedParentUpdate();
}

// A maximum of 0 does not mean unlimited: PlaceFloat then gives the control its minimum width.
void CControlUI::SetMaxWidth(int width) {
    m_maxWidth = width < 0 ? 0 : width;
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int height) {
    m_minHeight = height < 0 ? 0 : height;
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int height) {
    m_maxHeight = height < 0 ? 0 : height;
    NeedParentUpdate();
}

void CControlUI::SetPadding(const RECT& padding) {
    m_padding = padding;
    NeedParentUpdate();
}

// Turning floating off drops the fractions, while turning it on leaves them alone. The "float"
// attribute depends on this, as it stores the fractions first and then calls SetFloat(true).
void CControlUI::SetFloat(bool isFloat) {
    m_float = isFloat;
    if (!isFloat)
        m_hasFractions = false;
    NeedParentUpdate();
}

// The offered size is ignored, and the minimum and maximum are not applied to the answer.
SIZE CControlUI::EstimateSize(SIZE) {
    return SIZE{m_fixedWidth, m_fixedHeight};
}

void CControlUI::PlaceFloat(const RECT& parent) {
    int width = m_fixedWidth;
    int height = m_fixedHeight;
    // A dimension that was not set is taken from the background image. With no fixed size and an
    // image of 32 by 16, the control becomes 32 by 16; with a fixed width of 50, only the height
    // of 16 is taken. Without a manager or a loaded image it stays 0.
    if ((width <= 0 || height <= 0) && !m_bkImage.IsEmpty() && m_manager != nullptr) {
        if (const CachedImage* image = m_manager->GetImageFor(m_bkImage.descriptor)) {
            if (width <= 0)
                width = image->width;
            if (height <= 0)
                height = image->height;
        }
    }
    // Skin numbers may be anything: the sums are held to the range of int.
    using render::Clamped;
    RECT place{};
    // With fractions each edge is placed on its own. In a parent running from 0 to 200, fractions
    // 0.5 and 1 with offsets 10 and -10 put left at 0 + 100 + 10 = 110 and right at 0 + 200 - 10 =
    // 190.
    if (m_hasFractions) {
        const auto at = [](long origin, long length, double fraction, long offset) {
            const double point = static_cast<double>(length) * fraction;
            // The value is bounded before the cast, because converting a double beyond the range
            // of long long is undefined. strtod accepts "nan" and "inf", so both can arrive here;
            // point != point is true only for NaN, which becomes 0.
            const double bounded = point > 1e9 ? 1e9 : (point < -1e9 || point != point ? 0 : point);
            return Clamped(static_cast<long long>(origin) + static_cast<long long>(bounded) +
                           offset);
        };
        // These hide the outer width and height: with fractions the fixed size, the image size and
        // the minimum and maximum play no part.
        const long width = render::Width(parent);
        const long height = render::Height(parent);
        place.left = at(parent.left, width, m_fractions.left, m_fixedPos.left);
        place.top = at(parent.top, height, m_fractions.top, m_fixedPos.top);
        place.right = at(parent.left, width, m_fractions.right, m_fixedPos.right);
        place.bottom = at(parent.top, height, m_fractions.bottom, m_fixedPos.bottom);
    } else {
        // Without fractions only the left and top of "pos" are used here. The size is clamped, so
        // a width of 50 with a minimum of 80 gives right = left + 80.
        place.left = render::Add(parent.left, m_fixedPos.left);
        place.top = render::Add(parent.top, m_fixedPos.top);
        place.right = render::Add(place.left, Clamp(width, m_minWidth, m_maxWidth));
        place.bottom = render::Add(place.top, Clamp(height, m_minHeight, m_maxHeight));
    }
    // Going through the virtual SetPos lets a derived kind react to its place, and moves the cover
    // along.
    SetPos(place);
}

// The request goes to the manager, and the parent itself is not touched. Before a manager is
// attached, the setters just store their values.
void CControlUI::NeedParentUpdate() {
    if (m_manager != nullptr)
        m_manager->NeedUpdate();
}

void CControlUI::SetBkColor(DWORD colour) {
    m_background.colour = colour;
    Invalidate();
}

void CControlUI::SetBkColor2(DWORD colour) {
    m_background.colour2 = colour;
    Invalidate();
}

void CControlUI::SetBkColor3(DWORD colour) {
    m_background.colour3 = colour;
    Invalidate();
}

void CControlUI::SetHotBkColor(DWORD colour) {
    m_background.hot = colour;
    Invalidate();
}

// PlaceFloat may take the size of a floating control from this image, so a new image can change
// its place as well as its look.
void CControlUI::SetBkImage(std::u16string_view image) {
    SetImage(m_bkImage, image, DescriptorForm::kFirst);
    if (m_float)
        NeedParentUpdate();
}

void CControlUI::SetBorderColor(DWORD colour) {
    m_border.colour = colour;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD colour) {
    m_border.focusColour = colour;
    Invalidate();
}

void CControlUI::SetBorderSize(const RECT& widths) {
    m_border.widths = widths;
    Invalidate();
}

// The result is a reference, so an index outside 0 to 4 needs an empty string that outlives the
// call.
const std::u16string& CControlUI::GetStateImage(int state) const {
    static const std::u16string kNone;
    if (state < 0 || state >= 5)
        return kNone;
    return m_stateImages[state].text;
}

// The text is stored even when it yields an empty descriptor, so the getters return what was
// written while DrawImage draws nothing.
void CControlUI::SetImage(ImageAttribute& image, std::u16string_view text, DescriptorForm form) {
    image.text = text;
    image.descriptor = ParseImageDescriptor(text, form);
    if (m_manager != nullptr && !image.descriptor.IsEmpty())
        m_manager->GetImageCache().ForgetFailure(image.descriptor.name);
    Invalidate();
}

// Both pointers are set before InitControl, so the manager meets a control that is already
// connected. A null manager detaches the control and its cover.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    m_manager = manager;
    m_parent = parent;
    if (init && manager != nullptr)
        manager->InitControl(this);
    if (m_cover)
        m_cover->SetManager(manager, this, init);
}

// The previous cover is destroyed by the assignment, and a null argument just removes it. Without
// a manager the new cover is not initialised yet; that happens when SetManager later passes the
// manager on.
void CControlUI::SetCover(std::unique_ptr<CControlUI> cover) {
    m_cover = std::move(cover);
    if (m_cover) {
        m_cover->SetManager(m_manager, this, m_manager != nullptr);
        m_cover->SetPos(m_rect);
    }
}

void CControlUI::ForEach(const std::function<void(CControlUI&)>& visit) {
    visit(*this);
    if (m_cover)
        m_cover->ForEach(visit);
}

// kFindVisible is not tested here, because FindControlAt has to settle it before it looks at the
// cover.
bool CControlUI::PassesFilters(unsigned flags) const {
    if ((flags & kFindEnabled) != 0 && !m_enabled)
        return false;
    if ((flags & kFindHitTest) != 0 && !m_mouseEnabled)
        return false;
    return true;
}

CControlUI* CControlUI::FindCoverAt(POINT point, unsigned flags) {
    return m_cover ? m_cover->FindControlAt(point, flags) : nullptr;
}

// A hidden control, or one missed by the point, rules out its cover too. The other filters come
// after the cover, so a disabled control can still have its cover found.
CControlUI* CControlUI::FindControlAt(POINT point, unsigned flags) {
    if ((flags & kFindVisible) != 0 && !m_visible)
        return nullptr;
    // PtInRect leaves out the right and bottom edges, so of two controls that share an edge only
    // one is hit.
    if (!PtInRect(&m_rect, point))
        return nullptr;
    if (CControlUI* cover = FindCoverAt(point, flags))
        return cover;
    return PassesFilters(flags) ? this : nullptr;
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.type) {
    case UiEvent::MouseEnter:
        // A disabled control does not become hot when the mouse enters.
        m_hot = m_enabled;
        Invalidate();
        break;
    case UiEvent::MouseLeave:
        m_hot = false;
        Invalidate();
        break;
    // The border is drawn according to IsFocused, so gaining or losing the focus changes the
    // picture.
    case UiEvent::SetFocus:
    case UiEvent::KillFocus:
        Invalidate();
        break;
    case UiEvent::ScrollWheel:
        // The wheel goes on to the nearest container that scrolls.
        if (m_parent != nullptr)
            m_parent->DoEvent(event);
        break;
    // A release outside the rectangle asks for nothing. The point travels in one LPARAM, with x in
    // the low word and y in the high word.
    case UiEvent::RButtonUp:
        // "menu"="true": a right click asks for the control's context menu.
        if (m_menu && m_manager != nullptr && PtInRect(&m_rect, event.mouse))
            m_manager->SendNotify(this, u"menu", 0, MAKELPARAM(event.mouse.x, event.mouse.y));
        break;
    default:
        break;
    }
}

// Nothing is carried out here; the answer only tells whether the control could act. A hidden
// parent makes it false as well.
bool CControlUI::Activate() {
    return IsShown() && m_enabled;
}

LPCWSTR CControlUI::CursorAt(POINT) const {
    return nullptr;
}

void CControlUI::DoPaint(HDC dc, const RECT& paintArea) {
    // The paint target used for the control's own parts is gone when this returns, before the
    // cover starts painting on the same device context.
    PaintOwnParts(dc, paintArea);
    PaintCover(dc, paintArea);
}

void CControlUI::PaintOwnParts(HDC dc, const RECT& paintArea) {
    RECT area{};
    if (!IntersectRect(&area, &paintArea, &m_rect))
        return;
    PaintTarget paint(dc);
    if (paint.Get() == nullptr)
        return;
    ClipScope clip(*paint.Get(), area);
    PaintBkColor(*paint.Get());
    PaintBkImage(*paint.Get());
    PaintStatusImage(*paint.Get());
    PaintText(*paint.Get());
    PaintBorder(*paint.Get());
    // Only while the window has the keyboard: it goes nowhere else.
    if (m_manager != nullptr && m_manager->ShowsFocusCues() && IsFocused() &&
        ::win32::GetFocus() == m_manager->GetPaintWindow())
        PaintFocusRing(*paint.Get());
}

// The cover has a visible flag of its own besides its parent's. Its painting is limited to the
// rectangle of this control.
void CControlUI::PaintCover(HDC dc, const RECT& paintArea) {
    RECT area{};
    if (m_cover && m_cover->IsVisible() && IntersectRect(&area, &paintArea, &m_rect))
        m_cover->DoPaint(dc, area);
}

ControlState CControlUI::BackgroundState() const {
    return m_hot ? ControlState::kHot : ControlState::kNormal;
}

void CControlUI::PaintBkColor(RenderTarget& target) {
    PaintBackground(target, m_rect, m_background, BackgroundState());
}

void CControlUI::PaintBkImage(RenderTarget& target) {
    DrawImage(target, m_bkImage);
}

// The plain control stores state images and a text but draws neither. Derived kinds override these
// two hooks and can call DrawStateImages from this one.
void CControlUI::PaintStatusImage(RenderTarget&) {}

void CControlUI::PaintFocusRing(RenderTarget&) {}

void CControlUI::DrawFocusRing(RenderTarget& target, const RECT& area) const {
    // Dark enough to stand out on light buttons and on coloured ones alike.
    constexpr DWORD kRingColour = 0xFF1F2329;
    constexpr int kRingWidth = 2;
    const DWORD colour = m_border.focusColour != 0 ? m_border.focusColour : kRingColour;
    target.DrawBorder(area, RECT{kRingWidth, kRingWidth, kRingWidth, kRingWidth}, colour);
}

void CControlUI::PaintText(RenderTarget&) {}

// The call is qualified because a plain PaintBorder would find this method instead of the free
// function.
void CControlUI::PaintBorder(RenderTarget& target) {
    ::DuiLib::PaintBorder(target, m_rect, m_border, IsFocused());
}

// False covers an empty attribute, an absent manager and an image that could not be had.
// DrawStateImages relies on it to fall back to the normal image.
bool CControlUI::DrawImage(RenderTarget& target, const ImageAttribute& image) {
    if (image.IsEmpty() || m_manager == nullptr)
        return false;
    const CachedImage* cached = m_manager->GetImageFor(image.descriptor);
    if (cached == nullptr)
        return false;
    return target.DrawImage(ViewOf(*cached), image.descriptor, m_rect);
}

void CControlUI::DrawStateImages(RenderTarget& target) {
    // The pushed image is not chosen here, so a kind that shows it must do so itself. A disabled
    // control with no disabled image gets the normal one, even if a focused image is set.
    const ImageAttribute* chosen = nullptr;
    if (!m_enabled)
        chosen = &m_stateImages[kDisabledImage];
    else if (m_hot)
        chosen = &m_stateImages[kHotImage];
    else if (IsFocused())
        chosen = &m_stateImages[kFocusedImage];
    // The normal image stands in for a state whose image is not set, or does not load.
    if (chosen == nullptr || !DrawImage(target, *chosen))
        DrawImage(target, m_stateImages[kNormalImage]);
}

void CControlUI::Invalidate() {
    if (m_manager != nullptr && m_visible)
        m_manager->Invalidate(m_rect);
}

// The setters of the attribute table that take more than one call.
struct CControlUI::Apply {
    using C = CControlUI;
    using V = std::u16string_view;

    static void Float(C& c, V v) {
        if (v.find(u',') != V::npos) {
            c.m_fractions = ParseFractions(v);
            c.m_hasFractions = true;
            c.SetFloat(true);
        } else {
            c.SetFloat(ParseBool(v));
        }
    }
    static void BkColor(C& c, V v) { c.SetBkColor(ParseColour(v, LeadingBlanks::kSkipped)); }
    // Kinds other than buttons take it for their border too.
    static void HotBkColor(C& c, V v) {
        c.SetHotBkColor(ParseColour(v));
        c.SetBorderColor(c.m_background.hot);
    }
    static void BorderSize(C& c, V v) {
        if (v.find(u',') != V::npos) {
            c.SetBorderSize(ParseRect(v));
        } else {
            const int width = ParseInt(v).value;
            c.SetBorderSize(RECT{width, width, width, width});
        }
    }
    static void StateImage(C& c, int state, V v) {
        c.SetImage(c.m_stateImages[state], v, DescriptorForm::kSecond);
    }
};

std::span<const AttributeRow<CControlUI>> CControlUI::AttributeRows() {
    using C = CControlUI;
    using V = std::u16string_view;
    static constexpr AttributeRow<C> kRows[] = {
        {u"normalimage", [](C& c, V v) { Apply::StateImage(c, kNormalImage, v); }},
        {u"hotimage", [](C& c, V v) { Apply::StateImage(c, kHotImage, v); }},
        {u"pushedimage", [](C& c, V v) { Apply::StateImage(c, kPushedImage, v); }},
        {u"focusedimage", [](C& c, V v) { Apply::StateImage(c, kFocusedImage, v); }},
        {u"disabledimage", [](C& c, V v) { Apply::StateImage(c, kDisabledImage, v); }},
        {u"name", [](C& c, V v) { c.SetName(v); }},
        {u"text", [](C& c, V v) { c.SetText(v); }},
        {u"tooltip", [](C& c, V v) { c.SetToolTip(v); }},
        {u"userdata", [](C& c, V v) { c.SetUserData(v); }},
        {u"tag", [](C& c, V v) { c.SetTag(static_cast<UINT_PTR>(ParseInt(v).value)); }},
        {u"pos", [](C& c, V v) { c.SetFixedPos(ParseRect(v)); }},
        {u"padding", [](C& c, V v) { c.SetPadding(ParseRect(v)); }},
        {u"width", [](C& c, V v) { c.SetFixedWidth(ParseInt(v).value); }},
        {u"height", [](C& c, V v) { c.SetFixedHeight(ParseInt(v).value); }},
        {u"minwidth", [](C& c, V v) { c.SetMinWidth(ParseInt(v).value); }},
        {u"minheight", [](C& c, V v) { c.SetMinHeight(ParseInt(v).value); }},
        {u"maxwidth", [](C& c, V v) { c.SetMaxWidth(ParseInt(v).value); }},
        {u"maxheight", [](C& c, V v) { c.SetMaxHeight(ParseInt(v).value); }},
        {u"float", &Apply::Float},
        {u"bkcolor", &Apply::BkColor},
        {u"bkcolor1", &Apply::BkColor},
        {u"bkcolor2", [](C& c, V v) { c.SetBkColor2(ParseColour(v)); }},
        {u"bkcolor3", [](C& c, V v) { c.SetBkColor3(ParseColour(v)); }},
        {u"hotbkcolor", &Apply::HotBkColor},
        {u"bkimage", [](C& c, V v) { c.SetBkImage(v); }},
        {u"bordercolor", [](C& c, V v) { c.SetBorderColor(ParseColour(v)); }},
        {u"focusbordercolor", [](C& c, V v) { c.SetFocusBorderColor(ParseColour(v)); }},
        {u"bordersize", &Apply::BorderSize},
        {u"borderstyle", [](C& c, V v) { c.m_border.penStyle = ParseInt(v).value; }},
        {u"borderround", [](C& c, V v) { c.m_border.round = ParseSize(v); }},
        {u"colorhsl", [](C& c, V v) { c.m_colorHsl = ParseBool(v); }},
        {u"enabled", [](C& c, V v) { c.SetEnabled(ParseBool(v)); }},
        {u"mouse", [](C& c, V v) { c.SetMouseEnabled(ParseBool(v)); }},
        {u"keyboard", [](C& c, V v) { c.SetKeyboardEnabled(ParseBool(v)); }},
        {u"visible", [](C& c, V v) { c.SetVisible(ParseBool(v)); }},
        {u"shortcut", [](C& c, V v) { c.m_shortcut = v.empty() ? 0 : v[0]; }},
        {u"hotkey", [](C& c, V v) { c.m_hotkey = ParseHotkey(v); }},
        {u"menu", [](C& c, V v) { c.m_menu = ParseBool(v); }},
        {u"virtualwnd", [](C& c, V v) { c.m_virtualWnd = v; }},
    };
    return kRows;
}

void CControlUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (ApplyAttribute(AttributeRows(), *this, name, value))
        return;
    win32::log::Debug("markup", "attribute \"" + Utf16ToUtf8(name) + "\" kept as a custom one");
    AddCustomAttribute(name, value);
}

// The pairs are applied in written order through the virtual SetAttribute, so derived kinds handle
// their own names and a repeated attribute is simply set again.
void CControlUI::ApplyAttributeList(std::u16string_view list) {
    for (const auto& [name, value] : ParseAttributeList(list))
        SetAttribute(name, value);
}

void CControlUI::AddCustomAttribute(std::u16string_view name, std::u16string_view value) {
    m_customAttributes.insert_or_assign(std::u16string(name), std::u16string(value));
}

// Null means the name was never stored, which differs from a stored empty value. The transparent
// std::less<> of the map lets it search by view without building a string.
const std::u16string* CControlUI::GetCustomAttribute(std::u16string_view name) const {
    const auto it = m_customAttributes.find(name);
    return it == m_customAttributes.end() ? nullptr : &it->second;
}

} // namespace DuiLib
