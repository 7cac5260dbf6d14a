// The scroll bar.
#pragma once

#include "toolkit/controls/ControlUI.h"

namespace DuiLib {

class CScrollBarUI : public CControlUI {
public:
    std::u16string_view GetClass() const override { return u"CScrollBarUI"; }
};

} // namespace DuiLib
