// The animated picture.
#pragma once

#include "toolkit/controls/ControlUI.h"

namespace DuiLib {

class CGifAnimUI : public CControlUI {
public:
    std::u16string_view GetClass() const override { return u"CGifAnimUI"; }
};

} // namespace DuiLib
