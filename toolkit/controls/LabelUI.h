// The label: text with placement flags, fonts and colours, formatted text, and its size
// estimate; keeps GDI+ started while it lives.
#pragma once

#include "toolkit/controls/ControlUI.h"
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/Font.h"
#include "toolkit/render/FormattedText.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    ~CLabelUI() override;

    std::u16string_view GetClass() const override { return u"CLabelUI"; }

    win32::UINT GetTextStyle() const { return m_textStyle; }
    void SetTextStyle(win32::UINT style);
    int GetFont() const { return m_font; }
    void SetFont(int id);
    win32::DWORD GetTextColor() const { return m_textColour; }
    void SetTextColor(win32::DWORD colour);
    win32::DWORD GetDisabledTextColor() const { return m_disabledTextColour; }
    const win32::RECT& GetTextPadding() const { return m_textPadding; }
    void SetTextPadding(const win32::RECT& padding);
    bool IsShowHtml() const { return m_showHtml; }
    void SetShowHtml(bool showHtml);
    bool IsAutoCalcWidth() const { return m_autoCalcWidth; }
    bool IsAutoCalcHeight() const { return m_autoCalcHeight; }

    // The text as drawn: language texts substituted.
    std::u16string GetDisplayText() const;
    // The font in use: the label's id, else the window's default font.
    FontSpec GetFontSpec() const;

    win32::SIZE EstimateSize(win32::SIZE available) override;
    void SetText(std::u16string_view text) override;
    // The attributes this kind reads before its base.
    static std::span<const AttributeRow<CLabelUI>> AttributeRows();
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    void PaintText(RenderTarget& target) override;
    // The colour of the text in the control's state (0: the window's default colour).
    virtual win32::DWORD StateTextColour() const;
    // What formatted text is drawn with: the window's colours, fonts and images.
    FormattedTextOptions FormattedOptions() const;
    // The rectangle the text goes in.
    win32::RECT TextRect() const;
    // Draws text (plain or formatted by "showhtml") in rect with the state's colour.
    FormattedTextResult DrawLabelText(RenderTarget& target, std::u16string_view text,
                                      const win32::RECT& rect, win32::DWORD colour);

    win32::UINT m_textStyle = DT_VCENTER | DT_SINGLELINE;
    int m_font = -1;
    win32::DWORD m_textColour = 0;
    win32::DWORD m_disabledTextColour = 0;
    win32::RECT m_textPadding{};
    bool m_showHtml = false;
    bool m_autoCalcWidth = false;
    bool m_autoCalcHeight = false;
    int m_hoveredLink = -1;

private:
    struct Apply; // the setters of the attribute table
    win32::ULONG_PTR m_gdiplusToken = 0;
};

} // namespace DuiLib
