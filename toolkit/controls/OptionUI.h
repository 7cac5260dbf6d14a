// The option button: a button that can be selected.
#pragma once

#include "toolkit/controls/ButtonUI.h"

namespace DuiLib {

class COptionUI : public CButtonUI {
public:
    std::u16string_view GetClass() const override { return u"COptionUI"; }
};

} // namespace DuiLib
