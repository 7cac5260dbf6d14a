// The option button: a button that is selected by a click, one of its group at a time.
#include "toolkit/controls/OptionUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/RenderTarget.h"

namespace DuiLib {

using namespace win32;

// Adds a lasting selected state to the button. Activate lets the button act first and then calls
// Selected, which stores the state, repaints, switches off the rest of the group and sends
// selectchanged. The paint methods and StateTextColour use the selected look where one is set and
// otherwise leave the work to CButtonUI.
void COptionUI::Selected(bool selected) {
    // Options that are already off stop here, so clearing a group sends nothing for them.
    if (m_selected == selected)
        return;
    m_selected = selected;
    Invalidate();
    if (m_manager == nullptr)
        return;
    // An option switched off here runs Selected itself, so moving from A to B sends selectchanged
    // for A first, then for B.
    if (selected && !m_group.empty() && m_manager->GetRoot() != nullptr) {
        m_manager->GetRoot()->ForEach([this](CControlUI& control) {
            auto* other = dynamic_cast<COptionUI*>(&control);
            if (other != nullptr && other != this && other->m_group == m_group)
                other->Selected(false);
        });
    }
    m_manager->SendNotify(this, u"selectchanged");
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate())
        return false;
    // In a group a click only selects; alone it switches.
    Selected(m_group.empty() ? !m_selected : true);
    return true;
}

void COptionUI::PaintBkColor(RenderTarget& target) {
    // The selected colour gives way while the button is pushed or hot.
    if (m_selected && m_selectedBkColour != 0 && !m_pushed && !m_hot)
        target.FillRect(m_rect, m_selectedBkColour);
    else
        CButtonUI::PaintBkColor(target);
}

void COptionUI::PaintStatusImage(RenderTarget& target) {
    if (m_selected) {
        // A hot option without a hot image of its own uses the selected image; if neither is
        // drawn, the button's images are used.
        if ((m_hot && DrawImage(target, m_selectedHotImage)) ||
            DrawImage(target, m_selectedImage)) {
            DrawImage(target, m_foreImage);
            return;
        }
    }
    CButtonUI::PaintStatusImage(target);
}

DWORD COptionUI::StateTextColour() const {
    if (m_enabled && m_selected && m_selectedTextColour != 0)
        return m_selectedTextColour;
    return CButtonUI::StateTextColour();
}

// The "selected" value is written straight to the field, so it neither notifies nor touches the
// group.
void COptionUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"group")
        m_group = value;
    else if (name == u"selected")
        m_selected = ParseBool(value);
    else if (name == u"selectedimage")
        SetImage(m_selectedImage, value, DescriptorForm::kFirst);
    else if (name == u"selectedhotimage")
        SetImage(m_selectedHotImage, value, DescriptorForm::kFirst);
    else if (name == u"selectedbkcolor")
        m_selectedBkColour = ParseColour(value);
    else if (name == u"selectedtextcolor")
        m_selectedTextColour = ParseColour(value);
    else
        CButtonUI::SetAttribute(name, value);
}

} // namespace DuiLib
