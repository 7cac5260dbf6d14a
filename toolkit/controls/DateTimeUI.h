// The date and time field.
#pragma once

#include "toolkit/controls/LabelUI.h"

namespace DuiLib {

class CDateTimeUI : public CLabelUI {
public:
    std::u16string_view GetClass() const override { return u"CDateTimeUI"; }
};

} // namespace DuiLib
