// The list header: a horizontal layout of header items.
#pragma once

#include "toolkit/controls/HorizontalLayoutUI.h"

namespace DuiLib {

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    std::u16string_view GetClass() const override { return u"CListHeaderUI"; }
};

} // namespace DuiLib
