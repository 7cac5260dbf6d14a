// The host of an embedded component; nothing is embedded on this system.
#pragma once

#include "toolkit/controls/ControlUI.h"

namespace DuiLib {

class CActiveXUI : public CControlUI {
public:
    std::u16string_view GetClass() const override { return u"CActiveXUI"; }
};

} // namespace DuiLib
