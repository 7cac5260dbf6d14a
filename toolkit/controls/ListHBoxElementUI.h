// A list element that lays out controls side by side.
#pragma once

#include "toolkit/controls/HorizontalLayoutUI.h"

namespace DuiLib {

class CListHBoxElementUI : public CHorizontalLayoutUI {
public:
    std::u16string_view GetClass() const override { return u"CListHBoxElementUI"; }
};

} // namespace DuiLib
