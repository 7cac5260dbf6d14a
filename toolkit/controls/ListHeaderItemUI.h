// One item of a list header.
#pragma once

#include "toolkit/controls/ControlUI.h"

namespace DuiLib {

class CListHeaderItemUI : public CControlUI {
public:
    std::u16string_view GetClass() const override { return u"CListHeaderItemUI"; }
};

} // namespace DuiLib
