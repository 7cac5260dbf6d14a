// The rich-edit field: a multi-line text editor drawn by the toolkit, with mouse and keyboard
// selection, undo, the clipboard, a vertical scroll bar and the right-click notification.
#pragma once

#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/EditBuffer.h"
#include "toolkit/controls/RichEditLayout.h"

#include <optional>

namespace DuiLib {

class CRichEditUI : public CContainerUI {
public:
    // wParam of "rbtn_richedit" when the keyboard asked for the menu; lParam is then the client
    // point under the caret (0 and 0 for a right click).
    static constexpr win32::WPARAM kMenuAtCaret = 1;

    CRichEditUI();
    ~CRichEditUI() override;

    std::u16string_view GetClass() const override { return u"CRichEditUI"; }

    bool AcceptsFocus() const override { return true; }
    // Every line break as CR LF, as the system's rich edit reports its text.
    std::u16string GetText() const override;
    // CR LF, CR and LF each become one line break; a one-line field keeps the first line.
    void SetText(std::u16string_view text) override;

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsMultiLine() const { return m_multiLine; }
    void SetMultiLine(bool multiLine);
    bool IsPassword() const { return m_password; }
    void SetPassword(bool password);
    bool WantsTab() const override { return m_wantTab && !m_readOnly; }
    void SetWantTab(bool want) { m_wantTab = want; }
    bool WantsReturn() const { return m_wantReturn; }
    void SetWantReturn(bool want) { m_wantReturn = want; }
    bool WantsCtrlReturn() const { return m_wantCtrlReturn; }
    void SetWantCtrlReturn(bool want) { m_wantCtrlReturn = want; }
    // Without a background of its own the control's background shows through the text.
    bool IsTransparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    // The vertical bar shows even while the text fits.
    bool IsVScrollBarAlways() const { return m_vScrollBar; }
    void SetVScrollBar(bool always);
    // A horizontal bar shows, and lines no longer wrap but scroll sideways.
    bool IsHScrollBar() const { return m_hScrollBar; }
    void SetHScrollBar(bool shown);
    TextAlign GetAlign() const { return m_align; }
    void SetAlign(TextAlign align);
    const win32::RECT& GetTextPadding() const { return m_textPadding; }
    void SetTextPadding(const win32::RECT& padding);
    const std::u16string& GetPlaceholder() const { return m_placeholder; }
    void SetPlaceholder(std::u16string_view text);
    win32::DWORD GetPlaceholderColor() const { return m_placeholderColour; }
    void SetPlaceholderColor(win32::DWORD colour);
    int GetFont() const { return m_font; }
    void SetFont(int id);
    win32::DWORD GetTextColor() const { return m_textColour; }
    void SetTextColor(win32::DWORD colour);

    // The selection as positions of the text where a line break counts one.
    win32::CHARRANGE GetSel() const;
    // cpMin -1 takes the selection away; cpMax -1 (or past the end) reaches the end of the text.
    void SetSel(long cpMin, long cpMax);
    std::u16string GetSelText() const;

    // The field's text services: the edit messages EM_UNDO, EM_CANUNDO, EM_EXSETSEL,
    // EM_EXGETSEL, EM_SETSEL, EM_GETSEL, EM_SETREADONLY, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR,
    // WM_UNDO. Other messages answer 0.
    win32::LRESULT TxSendMessage(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);
    // Always there: the field is its own text services.
    bool HasTextServices() const { return true; }
    bool Undo();
    bool Cut();
    bool Copy();
    // False, with the notification "maxtext", when the text would pass the limit.
    bool Paste();

    // The most units (a line break counts one) a paste may make the text; a longer paste, from
    // the clipboard or the primary selection, is refused whole and read no further than the
    // limit. Typing and SetText are not limited. Without a limit, any length.
    std::size_t GetLimitText() const { return m_limit; }
    void SetLimitText(std::size_t units) { m_limit = units; }

    // Pixels scrolled off the top, and the most that can be.
    int GetScrollPos() const { return m_scrollY; }
    int GetScrollRange() const;
    void SetScrollPos(int y);
    // Whether the left button is held on the field for a selection or the scroll bar.
    bool HoldsCapture() const;

    void SetPos(const win32::RECT& rect) override;
    void OnScrollBarMoved() override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(win32::HDC dc, const win32::RECT& paintArea) override;
    // The attributes this kind reads before its base.
    static std::span<const AttributeRow<CRichEditUI>> AttributeRows();
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    void PaintBkColor(RenderTarget& target) override;
    void PaintStatusImage(RenderTarget& target) override;

private:
    void Typed(char16_t unit);
    void KeyDown(win32::WPARAM key);
    void StepCaret(win32::WPARAM key, bool control, bool shift);
    void PlaceCaret(std::size_t to, bool shift);
    void MoveLines(win32::WPARAM key, bool shift);
    void DeleteKey(bool control, bool shift);
    void MouseDown(win32::POINT point, bool doubleClick);
    bool ScrollByWheel(win32::WPARAM wParam);
    bool NotifyRightClick(win32::POINT point);
    void PastePrimarySelection(win32::POINT point);
    void NotifyMenuAtCaret();
    void Changed();
    void TextChanged();
    void CaretMoved();
    // The caret shows at once and blinks again, until the field has been left idle a while.
    void RestartBlink();
    void Blink();
    void UpdatePrimarySelection();
    void ClipboardPut(std::u16string_view text);
    // At most ClipboardMost() units: a longer text is not copied whole.
    std::optional<std::u16string> ClipboardGet();
    // One unit more than the longest clipboard text that may fit the limit once each CR LF is
    // one line break.
    std::size_t ClipboardMost() const;
    // Whether the text, in place of the selection, keeps within the limit; notifies "maxtext"
    // when it does not.
    bool PasteFits(std::size_t units);
    // CR, LF and CR LF become one CR; a one-line field keeps the first line.
    std::u16string ToBreaks(std::u16string_view text) const;

    win32::RECT ViewRect() const; // inside the inset and the text padding
    win32::RECT TextRect() const; // the view without the scroll bar
    bool Wraps() const;
    void UpdateScrollBars();
    const FontSpec& Font() const;
    RichEditLayout& Layout() const;
    std::size_t PositionAt(win32::POINT point) const;
    void ScrollToCaret();

    EditBuffer m_buffer; // line breaks held as single CR
    mutable RichEditLayout m_layout;
    mutable bool m_layoutValid = false;
    mutable int m_layoutWidth = -1;
    mutable bool m_barShown = false;
    std::size_t m_limit = static_cast<std::size_t>(-1);
    bool m_readOnly = false;
    bool m_multiLine = true;
    bool m_password = false;
    bool m_wantTab = true;
    bool m_wantReturn = true;
    bool m_wantCtrlReturn = true;
    bool m_transparent = true;
    bool m_vScrollBar = false;
    bool m_hScrollBar = false;
    TextAlign m_align = TextAlign::kLeft;
    int m_font = -1;
    win32::DWORD m_textColour = 0;
    win32::RECT m_textPadding{};
    std::u16string m_placeholder;
    win32::DWORD m_placeholderColour = 0xFFBAC0C5;

    int m_scrollY = 0;
    int m_scrollX = 0;     // one-line fields scroll sideways to keep the caret in view
    int m_preferredX = -1; // kept while the caret moves up and down
    bool m_selecting = false;
    bool m_caretShown = true;
    win32::DWORD m_lastActivity = 0;
};

} // namespace DuiLib
