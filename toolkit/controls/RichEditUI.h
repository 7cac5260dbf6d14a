// The rich-edit field: holds its text with paragraph marks, answered with CR LF line breaks.
#pragma once

#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/EditBuffer.h"

namespace DuiLib {

class CRichEditUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"CRichEditUI"; }

    bool AcceptsFocus() const override { return true; }
    // Every line break as CR LF, as the system's rich edit reports its text.
    std::u16string GetText() const override;
    // CR LF, CR and LF each become one line break; a one-line field keeps the first line.
    void SetText(std::u16string_view text) override;

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsMultiLine() const { return m_multiLine; }
    void SetMultiLine(bool multiLine) { m_multiLine = multiLine; }
    bool WantsTab() const override { return m_wantTab && !m_readOnly; }
    bool WantsReturn() const { return m_wantReturn; }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

private:
    void Typed(char16_t unit);

    EditBuffer m_buffer; // line breaks held as single CR
    bool m_readOnly = false;
    bool m_multiLine = true;
    bool m_wantTab = true;
    bool m_wantReturn = true;
};

} // namespace DuiLib
