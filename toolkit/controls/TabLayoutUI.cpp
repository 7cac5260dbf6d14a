// The tab layout: a container that shows one child at a time.
#include "toolkit/controls/TabLayoutUI.h"

#include "toolkit/core/Values.h"

namespace DuiLib {

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount())
        return false;
    m_currentSel = index;
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetVisible(i == index);
    NeedParentUpdate();
    return true;
}

bool CTabLayoutUI::AddAt(std::unique_ptr<CControlUI> child, int index) {
    CControlUI* added = child.get();
    if (!CContainerUI::AddAt(std::move(child), index))
        return false;
    if (index <= m_currentSel && GetCount() > 1)
        ++m_currentSel; // the shown child moved one place on
    added->SetVisible(GetItemIndex(added) == m_currentSel);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* child) {
    const int index = GetItemIndex(child);
    if (!CContainerUI::Remove(child))
        return false;
    if (index < m_currentSel)
        --m_currentSel;
    else if (index == m_currentSel)
        SelectItem(m_currentSel < GetCount() ? m_currentSel : GetCount() - 1);
    return true;
}

void CTabLayoutUI::SetPos(const win32::RECT& rect) {
    // Every page takes the whole content area; only the shown one is painted.
    CContainerUI::SetPos(rect);
}

void CTabLayoutUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"selectedid")
        SelectItem(ParseInt(value).value);
    else
        CContainerUI::SetAttribute(name, value);
}

} // namespace DuiLib
