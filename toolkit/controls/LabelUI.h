// The label: a control with text placement flags; keeps GDI+ started while it lives.
#pragma once

#include "toolkit/controls/ControlUI.h"
#include "toolkit/render/DrawTextFlags.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    ~CLabelUI() override;

    std::u16string_view GetClass() const override { return u"CLabelUI"; }

    win32::UINT GetTextStyle() const { return m_textStyle; }
    void SetTextStyle(win32::UINT style);

    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    win32::UINT m_textStyle = DT_VCENTER | DT_SINGLELINE;

private:
    win32::ULONG_PTR m_gdiplusToken = 0;
};

} // namespace DuiLib
