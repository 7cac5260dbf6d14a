// The vertical layout: children top to bottom, fixed and estimated sizes kept, the rest shared.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CVerticalLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CVerticalLayoutUI"; }
    void SetPos(const win32::RECT& rect) override;
};

} // namespace DuiLib
