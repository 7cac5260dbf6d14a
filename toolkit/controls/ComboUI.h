// The combo box: a container whose items drop down.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CComboUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CComboUI"; }
};

} // namespace DuiLib
