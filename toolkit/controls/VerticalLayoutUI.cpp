// The vertical layout: children top to bottom, fixed and estimated sizes kept, the rest shared.
#include "toolkit/controls/VerticalLayoutUI.h"

namespace DuiLib {

void CVerticalLayoutUI::SetPos(const win32::RECT& rect) {
    LayoutStack(rect, Axis::Vertical);
}

} // namespace DuiLib
