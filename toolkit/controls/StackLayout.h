// Places the visible children of a container one after the other along one axis.
#pragma once

#include "toolkit/controls/ControlUI.h"

#include <memory>
#include <vector>

namespace DuiLib {

enum class Axis { Vertical, Horizontal };

struct StackOptions {
    Axis axis = Axis::Vertical;
    int childPadding = 0;
    win32::UINT childAlign = 0;  // DT_LEFT, DT_CENTER, DT_RIGHT
    win32::UINT childVAlign = 0; // DT_TOP, DT_VCENTER, DT_BOTTOM
};

// Children whose size along the axis is fixed or estimated keep it (within their minimum and
// maximum); the others share what is left. When nothing is shared and space is left, the block
// of children is placed by the alignment along the axis. Across the axis each child fills the
// area, or keeps its size placed by the alignment across. Floating children are left alone.
void StackChildren(const std::vector<std::unique_ptr<CControlUI>>& children,
                   const win32::RECT& area, const StackOptions& options);

// The room the children ask for in area: along the axis the fixed or estimated sizes (the
// minimum for the others), paddings and gaps; across it the widest child with its padding.
win32::SIZE StackNeeded(const std::vector<std::unique_ptr<CControlUI>>& children,
                        const win32::RECT& area, const StackOptions& options);

} // namespace DuiLib
