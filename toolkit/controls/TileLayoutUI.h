// The tile layout: a container that places its children in a grid, row by row.
#pragma once

#include "toolkit/controls/ContainerUI.h"

namespace DuiLib {

class CTileLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CTileLayoutUI"; }

    int GetColumns() const { return m_columns; }
    win32::SIZE GetItemSize() const { return m_itemSize; }

    void SetPos(const win32::RECT& rect) override;
    // "columns" (at least 1) and "itemsize" (width,height of every cell; 0 shares the width
    // and takes the row's tallest height, or the cell width when none has one).
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

private:
    int m_columns = 1;
    win32::SIZE m_itemSize{};
};

} // namespace DuiLib
