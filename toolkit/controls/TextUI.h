// The text control: a label whose formatted-text links can be followed.
#pragma once

#include "toolkit/controls/LabelUI.h"

#include <vector>

namespace DuiLib {

class CTextUI : public CLabelUI {
public:
    std::u16string_view GetClass() const override { return u"CTextUI"; }

    // The link targets in the order of the text; null past the last.
    const std::u16string* GetLinkContent(int index) const;
    void SetLinks(std::vector<std::u16string> links) { m_links = std::move(links); }

private:
    std::vector<std::u16string> m_links;
};

} // namespace DuiLib
