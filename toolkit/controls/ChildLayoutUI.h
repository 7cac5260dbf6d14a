// The child layout: a container filled from another markup file.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CChildLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CChildLayoutUI"; }
};

} // namespace DuiLib
