// The label: text with placement flags, fonts and colours, formatted text, and its size
// estimate; keeps GDI+ started while it lives.
#include "toolkit/controls/LabelUI.h"

#include "toolkit/core/UIString.h"
#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/Geometry.h"
#include "toolkit/render/ImageCache.h"
#include "toolkit/render/RenderTarget.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace DuiLib {

using namespace win32;

namespace {

// Line heights by font: measuring one makes a pango context, and layouts ask on every pass.
int CachedFontHeight(const FontSpec& font) {
    // One list serves all labels and has no lock, so it has to be used from a single thread.
    static std::vector<std::pair<FontSpec, int>> heights;
    for (const auto& [known, height] : heights)
        if (known == font)
            return height;
    const int height = FontHeight(font);
    // Once 64 fonts are known the list stops growing and drops nothing; a further font is measured
    // on each call.
    if (heights.size() < 64)
        heights.emplace_back(font, height);
    return height;
}

// Pens and text use red, green and blue only.
DWORD Opaque(DWORD colour) {
    return colour | 0xFF000000u;
}

} // namespace

// Each label starts GDI+ for itself and its destructor ends that same start, so the two calls must
// stay paired. A token of 0 marks a failed start, which must not be shut down.
CLabelUI::CLabelUI() {
    const Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok)
        m_gdiplusToken = 0;
}

CLabelUI::~CLabelUI() {
    if (m_gdiplusToken != 0)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

void CLabelUI::SetTextStyle(UINT style) {
    m_textStyle = style;
    Invalidate();
}

// The font changes the estimated size, so the parent has to lay out again as well; a new colour
// needs only the repaint.
void CLabelUI::SetFont(int id) {
    m_font = id;
    NeedParentUpdate();
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD colour) {
    m_textColour = colour;
    Invalidate();
}

void CLabelUI::SetTextPadding(const RECT& padding) {
    m_textPadding = padding;
    NeedParentUpdate();
    Invalidate();
}

void CLabelUI::SetShowHtml(bool showHtml) {
    m_showHtml = showHtml;
    Invalidate();
}

// An unchanged text costs neither a repaint nor a layout. The parent lays out again only when a
// size is calculated from the text.
void CLabelUI::SetText(std::u16string_view text) {
    if (m_text == text)
        return;
    CControlUI::SetText(text);
    if (m_autoCalcWidth || m_autoCalcHeight)
        NeedParentUpdate();
}

// The stored text keeps its tokens and they are replaced on each call. Measuring and painting both
// come through here, so the estimate fits what is drawn.
std::u16string CLabelUI::GetDisplayText() const {
    return CPaintManagerUI::ProcessMultiLanguageTokens(GetText());
}

// A label without a manager uses the toolkit's default font; an id the manager has no font for
// gives the window's default.
FontSpec CLabelUI::GetFontSpec() const {
    if (m_manager == nullptr)
        return DefaultUiFont();
    if (const FontSpec* font = m_manager->GetFont(m_font))
        return *font;
    return m_manager->GetDefaultFont();
}

// The edges are worked out with clamping, so extreme coordinates do not wrap around. A label from
// 10 to 110 with a padding of 5 on both sides gives 15 to 105.
RECT CLabelUI::TextRect() const {
    using render::Clamped;
    return RECT{render::Add(m_rect.left, m_textPadding.left),
                render::Add(m_rect.top, m_textPadding.top),
                Clamped(static_cast<long long>(m_rect.right) - m_textPadding.right),
                Clamped(static_cast<long long>(m_rect.bottom) - m_textPadding.bottom)};
}

// Fixed sizes win, and a size that is neither fixed nor calculated is returned as it was set. A
// single line always gets a height, and a width with autocalcwidth; a wrapped text gets only a
// height, and only with autocalcheight.
SIZE CLabelUI::EstimateSize(SIZE available) {
    if (m_fixedWidth > 0 && m_fixedHeight > 0)
        return SIZE{m_fixedWidth, m_fixedHeight};
    SIZE size{m_fixedWidth, m_fixedHeight};
    const int paddingWidth = render::Add(m_textPadding.left, m_textPadding.right);
    const int paddingHeight = render::Add(m_textPadding.top, m_textPadding.bottom);
    if ((m_textStyle & DT_SINGLELINE) != 0) {
        // A font 16 high with a padding of 2 above and below gives 16 + 4 + 8 = 28.
        if (size.cy <= 0)
            size.cy = render::Add(render::Add(CachedFontHeight(GetFontSpec()), paddingHeight), 8);
        // Measured against a very large width, so that the space on offer does not limit the
        // result.
        if (size.cx <= 0 && m_autoCalcWidth) {
            const std::u16string text = GetDisplayText();
            int width = 0;
            if (m_showHtml)
                width = render::Width(
                    MeasureFormattedText(text, 0x3FFFFFFF, FormattedOptions()).extent);
            else
                width = MeasureText(text, GetFontSpec(), m_textStyle | DT_NOPREFIX, 0x3FFFFFFF).cx;
            size.cx = render::Add(width, paddingWidth);
        }
    } else if (size.cy <= 0 && m_autoCalcHeight) {
        // The height depends on where the lines break, so the width comes first: the fixed one, or
        // else the available one, less the padding. 200 available with 10 on each side leaves 180;
        // at least 1 is kept when the padding takes everything.
        const int width = std::max(
            1, render::Clamped(static_cast<long long>(size.cx > 0 ? size.cx : available.cx) -
                               paddingWidth));
        const std::u16string text = GetDisplayText();
        int height = 0;
        if (m_showHtml)
            height = render::Height(MeasureFormattedText(text, width, FormattedOptions()).extent);
        else
            height = MeasureText(text, GetFontSpec(), m_textStyle | DT_NOPREFIX, width).cy;
        size.cy = render::Add(height, paddingHeight);
    }
    return size;
}

// An enabled label without a colour of its own returns 0 and the drawing code puts in the default.
// The disabled colour is resolved here: the label's own, then the window's, then the built-in one.
DWORD CLabelUI::StateTextColour() const {
    if (!m_enabled)
        return m_disabledTextColour != 0
                   ? m_disabledTextColour
                   : (m_manager != nullptr ? m_manager->GetWindowAttributes().disabledFontColour
                                           : TextColours{}.disabledColour);
    return m_textColour;
}

// The window's colours go in first and the label's own replace them where they are not 0. Without
// a manager the colours keep their defaults and the font and image lookups stay unset.
FormattedTextOptions CLabelUI::FormattedOptions() const {
    FormattedTextOptions options;
    options.font = GetFontSpec();
    options.flags = m_textStyle;
    options.disabled = !m_enabled;
    options.hoveredLink = m_hoveredLink;
    if (m_manager != nullptr) {
        const WindowAttributes& window = m_manager->GetWindowAttributes();
        options.colours =
            TextColours{window.defaultFontColour, window.disabledFontColour, window.linkFontColour,
                        window.linkHoverFontColour, window.selectedColour};
        // The lookups hold this plain pointer and not the label, so the options must not be used
        // after the manager is gone.
        CPaintManagerUI* manager = m_manager;
        options.fontById = [manager](int id) -> std::optional<FontSpec> {
            if (const FontSpec* font = manager->GetFont(id))
                return *font;
            return std::nullopt;
        };
        options.image = [manager](const ImageDescriptor& image) -> std::optional<ImageView> {
            if (const CachedImage* cached = manager->GetImageFor(image))
                return ViewOf(*cached);
            return std::nullopt;
        };
    }
    if (m_textColour != 0)
        options.textColour = Opaque(m_textColour);
    if (!m_enabled && m_disabledTextColour != 0)
        options.colours.disabledColour = m_disabledTextColour;
    return options;
}

// Formatted text takes the given colour only while the label is enabled; when disabled, the colour
// in the options stands. Plain text takes it in both states, with 0 replaced by the default, and
// fills in only the extent of the result.
FormattedTextResult CLabelUI::DrawLabelText(RenderTarget& target, std::u16string_view text,
                                            const RECT& rect, DWORD colour) {
    if (m_showHtml) {
        FormattedTextOptions options = FormattedOptions();
        if (m_enabled && colour != 0)
            options.textColour = Opaque(colour);
        return target.DrawFormattedText(text, rect, options);
    }
    if (colour == 0)
        colour = m_manager != nullptr ? m_manager->GetWindowAttributes().defaultFontColour
                                      : TextColours{}.defaultColour;
    // Plain text draws "&" as written.
    const RECT extent =
        target.DrawText(text, rect, Opaque(colour), GetFontSpec(), m_textStyle | DT_NOPREFIX);
    return FormattedTextResult{extent, {}};
}

void CLabelUI::PaintText(RenderTarget& target) {
    const std::u16string text = GetDisplayText();
    if (text.empty())
        return;
    DrawLabelText(target, text, TextRect(), StateTextColour());
}

// The setters of the attribute table that take more than one call.
struct CLabelUI::Apply {
    using L = CLabelUI;
    using V = std::u16string_view;

    // Each word found overrides the one before it.
    static void Align(L& l, V v) {
        if (Contains(v, u"left"))
            l.m_textStyle = (l.m_textStyle & ~(DT_CENTER | DT_RIGHT)) | DT_LEFT;
        if (Contains(v, u"center"))
            l.m_textStyle = (l.m_textStyle & ~(DT_LEFT | DT_RIGHT)) | DT_CENTER;
        if (Contains(v, u"right"))
            l.m_textStyle = (l.m_textStyle & ~(DT_LEFT | DT_CENTER)) | DT_RIGHT;
        l.Invalidate();
    }
    static void VAlign(L& l, V v) {
        if (Contains(v, u"top"))
            l.m_textStyle = (l.m_textStyle & ~(DT_BOTTOM | DT_VCENTER)) | DT_TOP;
        if (Contains(v, u"vcenter") || Contains(v, u"center"))
            l.m_textStyle = (l.m_textStyle & ~(DT_TOP | DT_BOTTOM)) | DT_VCENTER;
        if (Contains(v, u"bottom"))
            l.m_textStyle = (l.m_textStyle & ~(DT_TOP | DT_VCENTER)) | DT_BOTTOM;
        l.Invalidate();
    }
    static void WordBreak(L& l, V v) {
        if (ParseBool(v))
            l.m_textStyle = (l.m_textStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
        else
            l.m_textStyle |= DT_SINGLELINE;
        l.NeedParentUpdate();
        l.Invalidate();
    }
    static void EndEllipsis(L& l, V v) {
        if (ParseBool(v))
            l.m_textStyle |= DT_END_ELLIPSIS;
        else
            l.m_textStyle &= ~DT_END_ELLIPSIS;
        l.Invalidate();
    }
};

std::span<const AttributeRow<CLabelUI>> CLabelUI::AttributeRows() {
    using L = CLabelUI;
    using V = std::u16string_view;
    static constexpr AttributeRow<L> kRows[] = {
        {u"autocalcwidth",
         [](L& l, V v) {
             l.m_autoCalcWidth = ParseBoolNoCase(v);
             l.NeedParentUpdate();
         },
         NameMatch::kNoCase},
        {u"autocalcheight",
         [](L& l, V v) {
             l.m_autoCalcHeight = ParseBoolNoCase(v);
             l.NeedParentUpdate();
         },
         NameMatch::kNoCase},
        {u"font", [](L& l, V v) { l.SetFont(ParseInt(v).value); }},
        {u"textcolor", [](L& l, V v) { l.SetTextColor(ParseColour(v)); }},
        {u"disabledtextcolor",
         [](L& l, V v) {
             l.m_disabledTextColour = ParseColour(v);
             l.Invalidate();
         }},
        {u"textpadding", [](L& l, V v) { l.SetTextPadding(ParseRect(v)); }},
        {u"align", &Apply::Align},
        {u"valign", &Apply::VAlign},
        {u"wordbreak", &Apply::WordBreak},
        {u"multiline", &Apply::WordBreak},
        {u"endellipsis", &Apply::EndEllipsis},
        {u"showhtml", [](L& l, V v) { l.SetShowHtml(ParseBool(v)); }},
    };
    return kRows;
}

// The drawn text effects ("enabledeffect", "strokecolor", ...) are kept as custom values.
void CLabelUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (!ApplyAttribute(AttributeRows(), *this, name, value))
        CControlUI::SetAttribute(name, value);
}

} // namespace DuiLib
