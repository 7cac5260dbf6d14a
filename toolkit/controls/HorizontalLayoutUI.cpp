// The horizontal layout: children side by side, fixed and estimated sizes kept, the rest shared.
#include "toolkit/controls/HorizontalLayoutUI.h"

#include "toolkit/controls/StackLayout.h"

namespace DuiLib {

void CHorizontalLayoutUI::SetPos(const win32::RECT& rect) {
    CControlUI::SetPos(rect);
    StackChildren(m_items, ContentRect(),
                  StackOptions{Axis::Horizontal, m_childPadding, m_childAlign, m_childVAlign});
    PlaceFloatingChildren();
}

} // namespace DuiLib
