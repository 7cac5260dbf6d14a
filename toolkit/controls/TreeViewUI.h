// The tree view: a list of tree nodes.
#pragma once

#include "toolkit/controls/ListUI.h"

namespace DuiLib {

class CTreeViewUI : public CListUI {
public:
    std::u16string_view GetClass() const override { return u"CTreeViewUI"; }
};

} // namespace DuiLib
