// The one-line edit field.
#pragma once

#include "toolkit/controls/EditBuffer.h"
#include "toolkit/controls/LabelUI.h"

namespace DuiLib {

class CEditUI : public CLabelUI {
public:
    std::u16string_view GetClass() const override { return u"CEditUI"; }

    bool AcceptsFocus() const override { return true; }
    std::u16string GetText() const override { return m_buffer.Text(); }
    void SetText(std::u16string_view text) override;
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

private:
    EditBuffer m_buffer;
    bool m_readOnly = false;
};

} // namespace DuiLib
