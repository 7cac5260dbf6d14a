// The horizontal layout: children side by side, fixed and estimated sizes kept, the rest shared.
#include "toolkit/controls/HorizontalLayoutUI.h"

namespace DuiLib {

void CHorizontalLayoutUI::SetPos(const win32::RECT& rect) {
    LayoutStack(rect, Axis::Horizontal);
}

} // namespace DuiLib
