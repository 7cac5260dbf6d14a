// The tab layout: a container that shows one child at a time.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CTabLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CTabLayoutUI"; }
};

} // namespace DuiLib
