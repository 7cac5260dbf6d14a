// The vertical layout: children stacked top to bottom, fixed heights kept, the rest shared.
#include "toolkit/controls/VerticalLayoutUI.h"

#include "toolkit/controls/StackLayout.h"

namespace DuiLib {

void CVerticalLayoutUI::SetPos(const win32::RECT& rect) {
    CControlUI::SetPos(rect);
    StackChildren(m_items, ContentRect(), m_childPadding, Axis::Vertical);
}

} // namespace DuiLib
