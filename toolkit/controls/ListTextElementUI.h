// A list element that shows a text per column.
#pragma once

#include "toolkit/controls/ListLabelElementUI.h"

namespace DuiLib {

class CListTextElementUI : public CListLabelElementUI {
public:
    std::u16string_view GetClass() const override { return u"CListTextElementUI"; }
};

} // namespace DuiLib
