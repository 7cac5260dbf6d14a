// The tab layout: a container that shows one child at a time.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CTabLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CTabLayoutUI"; }

    int GetCurSel() const { return m_currentSel; }
    // Shows the child at index and hides the others; false for an index out of range.
    bool SelectItem(int index);

    bool AddAt(std::unique_ptr<CControlUI> child, int index) override;
    bool Remove(CControlUI* child) override;
    void SetPos(const win32::RECT& rect) override;
    // "selectedid": the index of the child shown first.
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

private:
    int m_currentSel = 0;
};

} // namespace DuiLib
