// Places the visible children of a container one after the other along one axis.
#pragma once

#include "toolkit/controls/ControlUI.h"

#include <memory>
#include <vector>

namespace DuiLib {

enum class Axis { Vertical, Horizontal };

// Children with a fixed size along the axis keep it; the others share what is left equally.
// Across the axis each child fills the area, or keeps its fixed size from the leading edge.
void StackChildren(const std::vector<std::unique_ptr<CControlUI>>& children,
                   const win32::RECT& area, int childPadding, Axis axis);

} // namespace DuiLib
