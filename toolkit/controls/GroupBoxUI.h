// The group box: a vertical layout inside a titled frame.
#pragma once

#include "toolkit/controls/VerticalLayoutUI.h"

namespace DuiLib {

class CGroupBoxUI : public CVerticalLayoutUI {
public:
    std::u16string_view GetClass() const override { return u"CGroupBoxUI"; }
};

} // namespace DuiLib
