// The progress bar.
#pragma once

#include "toolkit/controls/LabelUI.h"

namespace DuiLib {

class CProgressUI : public CLabelUI {
public:
    std::u16string_view GetClass() const override { return u"CProgressUI"; }
};

} // namespace DuiLib
