// The horizontal layout: children side by side, fixed widths kept, the rest shared.
#include "toolkit/controls/HorizontalLayoutUI.h"

#include "toolkit/controls/StackLayout.h"

namespace DuiLib {

void CHorizontalLayoutUI::SetPos(const win32::RECT& rect) {
    CControlUI::SetPos(rect);
    StackChildren(m_items, ContentRect(), m_childPadding, Axis::Horizontal);
}

} // namespace DuiLib
