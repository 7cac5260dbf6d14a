// The text control: a label whose formatted-text links can be followed.
#include "toolkit/controls/TextUI.h"

namespace DuiLib {

const std::u16string* CTextUI::GetLinkContent(int index) const {
    if (index < 0 || index >= static_cast<int>(m_links.size()))
        return nullptr;
    return &m_links[static_cast<std::size_t>(index)];
}

} // namespace DuiLib
