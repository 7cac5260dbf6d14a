// The slider: a progress bar with a thumb.
#pragma once

#include "toolkit/controls/ProgressUI.h"

namespace DuiLib {

class CSliderUI : public CProgressUI {
public:
    std::u16string_view GetClass() const override { return u"CSliderUI"; }
};

} // namespace DuiLib
