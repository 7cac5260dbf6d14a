// The tile layout: a container that places its children in a grid.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CTileLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CTileLayoutUI"; }
};

} // namespace DuiLib
