// A list element that shows one text.
#pragma once

#include "toolkit/controls/ControlUI.h"

namespace DuiLib {

class CListLabelElementUI : public CControlUI {
public:
    std::u16string_view GetClass() const override { return u"CListLabelElementUI"; }
};

} // namespace DuiLib
