// The vertical layout: children top to bottom, fixed and estimated sizes kept, the rest shared.
#include "toolkit/controls/VerticalLayoutUI.h"

#include "toolkit/controls/StackLayout.h"

namespace DuiLib {

void CVerticalLayoutUI::SetPos(const win32::RECT& rect) {
    CControlUI::SetPos(rect);
    StackChildren(m_items, ContentRect(),
                  StackOptions{Axis::Vertical, m_childPadding, m_childAlign, m_childVAlign});
    PlaceFloatingChildren();
}

} // namespace DuiLib
