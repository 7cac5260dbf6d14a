// One node of a tree view.
#pragma once

#include "toolkit/controls/ListContainerElementUI.h"

namespace DuiLib {

class CTreeNodeUI : public CListContainerElementUI {
public:
    std::u16string_view GetClass() const override { return u"CTreeNodeUI"; }
};

} // namespace DuiLib
