// The plain control: name, text, state, geometry, custom attributes and the cover control.
#include "toolkit/controls/ControlUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"

namespace DuiLib {

using namespace win32;

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // The cover goes first, while this control is still whole.
    m_cover.reset();
    if (m_manager != nullptr)
        m_manager->ReapObjects(this);
}

void CControlUI::SetText(std::u16string_view text) {
    m_text = text;
    Invalidate();
}

bool CControlUI::IsShown() const {
    for (const CControlUI* c = this; c != nullptr; c = c->m_parent)
        if (!c->m_visible)
            return false;
    return true;
}

void CControlUI::SetVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (!visible && m_manager != nullptr && m_manager->GetFocus() != nullptr &&
        !m_manager->GetFocus()->IsShown())
        m_manager->SetFocus(nullptr);
    if (m_manager != nullptr)
        m_manager->NeedUpdate();
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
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

void CControlUI::SetPos(const RECT& rect) {
    Invalidate();
    m_rect = rect;
    if (m_cover)
        m_cover->SetPos(rect);
    Invalidate();
}

void CControlUI::SetBkColor(DWORD colour) {
    m_bkColor = colour;
    Invalidate();
}

void CControlUI::SetBkImage(std::u16string_view image) {
    m_bkImage = image;
    Invalidate();
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    m_manager = manager;
    m_parent = parent;
    if (init && manager != nullptr)
        manager->InitControl(this);
    if (m_cover)
        m_cover->SetManager(manager, this, init);
}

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

CControlUI* CControlUI::FindControlAt(POINT point, unsigned flags) {
    if ((flags & kFindVisible) != 0 && !m_visible)
        return nullptr;
    if (!PtInRect(&m_rect, point))
        return nullptr;
    if (CControlUI* cover = FindCoverAt(point, flags))
        return cover;
    return PassesFilters(flags) ? this : nullptr;
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.type) {
    case UiEvent::SetFocus:
    case UiEvent::KillFocus:
    case UiEvent::MouseEnter:
    case UiEvent::MouseLeave:
        Invalidate();
        break;
    default:
        break;
    }
}

bool CControlUI::Activate() {
    return IsShown() && m_enabled;
}

void CControlUI::DoPaint(HDC, const RECT&) {}

void CControlUI::Invalidate() {
    if (m_manager != nullptr && m_visible)
        m_manager->Invalidate(m_rect);
}

void CControlUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"name")
        SetName(value);
    else if (name == u"text")
        SetText(value);
    else if (name == u"tooltip")
        SetToolTip(value);
    else if (name == u"visible")
        SetVisible(value == u"true");
    else if (name == u"enabled")
        SetEnabled(value == u"true");
    else if (name == u"mouse")
        SetMouseEnabled(value == u"true");
    else if (name == u"keyboard")
        SetKeyboardEnabled(value == u"true");
    else if (name == u"width")
        SetFixedWidth(ParseInt(value).value);
    else if (name == u"height")
        SetFixedHeight(ParseInt(value).value);
    else if (name == u"padding")
        SetPadding(ParseRect(value));
    else if (name == u"bkcolor" || name == u"bkcolor1")
        SetBkColor(ParseColour(value, LeadingBlanks::kSkipped));
    else if (name == u"bkimage")
        SetBkImage(value);
    else
        AddCustomAttribute(name, value);
}

void CControlUI::ApplyAttributeList(std::u16string_view list) {
    for (const auto& [name, value] : ParseAttributeList(list))
        SetAttribute(name, value);
}

void CControlUI::AddCustomAttribute(std::u16string_view name, std::u16string_view value) {
    m_customAttributes.insert_or_assign(std::u16string(name), std::u16string(value));
}

const std::u16string* CControlUI::GetCustomAttribute(std::u16string_view name) const {
    const auto it = m_customAttributes.find(name);
    return it == m_customAttributes.end() ? nullptr : &it->second;
}

} // namespace DuiLib
