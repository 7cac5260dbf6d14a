// The text control: a label whose formatted-text links can be followed.
#pragma once

#include "toolkit/controls/LabelUI.h"

#include <vector>

namespace DuiLib {

class CTextUI : public CLabelUI {
public:
    std::u16string_view GetClass() const override { return u"CTextUI"; }

    // A text with links takes the keyboard: Enter or Space follows its first link.
    bool AcceptsFocus() const override;

    // The link targets in the order of the text; null past the last.
    const std::u16string* GetLinkContent(int index) const;
    // The index of the link at a client point, or -1.
    int LinkAt(win32::POINT point) const;

    void SetText(std::u16string_view text) override;
    void SetPos(const win32::RECT& rect) override;
    void DoEvent(TEventUI& event) override;
    win32::LPCWSTR CursorAt(win32::POINT point) const override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    void PaintText(RenderTarget& target) override;
    // Around the first link, the one the keyboard follows.
    void PaintFocusRing(RenderTarget& target) override;

private:
    // The links where the text is laid out now.
    void UpdateLinks() const;

    // Found when the text is drawn, or laid out on demand before that.
    mutable std::vector<FormattedLink> m_links;
    mutable bool m_linksValid = false;
    int m_pressedLink = -1;
};

} // namespace DuiLib
