// The check box: an option that selects itself.
#pragma once

#include "toolkit/controls/OptionUI.h"

namespace DuiLib {

class CCheckBoxUI : public COptionUI {
public:
    std::u16string_view GetClass() const override { return u"CCheckBoxUI"; }
};

} // namespace DuiLib
