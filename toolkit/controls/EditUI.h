// The one-line edit field: typing, its state images, placeholder and password display.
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
    // Selects the units from start to end (the caret at end), as EM_SETSEL does.
    void SetSel(std::size_t start, std::size_t end);
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsNumberOnly() const { return m_numberOnly; }
    bool IsPasswordMode() const { return m_password; }
    // At most this many characters are kept (0: no limit).
    int GetMaxChar() const { return m_maxChar; }
    const std::u16string& GetPlaceholder() const { return m_placeholder; }

    void DoEvent(TEventUI& event) override;
    win32::LPCWSTR CursorAt(win32::POINT point) const override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    void PaintStatusImage(RenderTarget& target) override;
    void PaintText(RenderTarget& target) override;

private:
    bool Accepts(char16_t unit) const;
    void PaintSelection(RenderTarget& target, std::u16string_view shown, win32::RECT line,
                        const FontSpec& font, win32::UINT flags);

    EditBuffer m_buffer;
    ImageAttribute m_images[5]; // normal, hot, (pushed unused), focused, disabled
    std::u16string m_placeholder;
    win32::DWORD m_placeholderColour = 0xFFBAC0C5;
    // Fills the field behind the text while it has the focus; 0 means no fill.
    win32::DWORD m_nativeBkColour = 0;
    // 0 or less switches the limit off. It counts UTF-16 units, so a surrogate pair takes two.
    int m_maxChar = 0;
    bool m_readOnly = false;
    bool m_numberOnly = false;
    bool m_password = false;
    bool m_autoSelectAll = false;
};

} // namespace DuiLib
