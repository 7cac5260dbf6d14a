// A list element that holds other controls.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CListContainerElementUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CListContainerElementUI"; }
};

} // namespace DuiLib
