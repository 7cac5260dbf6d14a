// The list: a vertical layout of list elements.
#pragma once

#include "toolkit/controls/VerticalLayoutUI.h"

namespace DuiLib {

class CListUI : public CVerticalLayoutUI {
public:
    std::u16string_view GetClass() const override { return u"CListUI"; }
};

} // namespace DuiLib
