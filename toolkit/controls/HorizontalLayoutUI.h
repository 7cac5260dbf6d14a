// The horizontal layout: children side by side, fixed and estimated sizes kept, the rest shared.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CHorizontalLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CHorizontalLayoutUI"; }
    void SetPos(const win32::RECT& rect) override;
};

} // namespace DuiLib
