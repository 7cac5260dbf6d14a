// The web browser host; nothing is embedded on this system.
#pragma once

#include "toolkit/controls/ActiveXUI.h"

namespace DuiLib {

class CWebBrowserUI : public CActiveXUI {
public:
    std::u16string_view GetClass() const override { return u"CWebBrowserUI"; }
};

} // namespace DuiLib
