// Formatted text: the tags and escapes of "showhtml" labels turned into one pango layout with
// attributes, inline images and link rectangles.
#include "toolkit/render/FormattedText.h"
#include "toolkit/core/Values.h"
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/Geometry.h"
#include "toolkit/render/PangoSupport.h"
#include "toolkit/render/RenderTarget.h"
#include "toolkit/render/TextLayout.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace DuiLib {

namespace {

using render::ToPango;

// U+FFFC OBJECT REPLACEMENT CHARACTER: the placeholder that carries an image or a gap.
constexpr char kObject[] = "\xEF\xBF\xBC";
// The byte length of kObject in UTF-8. Object ends its shape attribute this far past the start, so
// the two constants have to change together.
constexpr guint kObjectBytes = 3;
constexpr int kBoldWeight = 700;
constexpr int kDefaultTagFontSize = 10;
// Sizes, gaps and spacings in tags are held to this many pixels.
constexpr int kMaxTagPixels = 10000;

// Negative numbers become 0 and large ones stop at the limit: "-5" gives 0, "20000" gives 10000.
int TagPixels(std::u16string_view text) {
    return std::clamp(ParseInt(text).value, 0, kMaxTagPixels);
}

// kBottom leaves text on the baseline and needs no further work. Flush records spans for the other
// two, because their rise depends on the finished line.
enum class Placement { kTop, kCentre, kBottom };

// Everything a tag can change. Open copies the whole struct on to a stack before a styling tag
// acts, and Close takes back only the fields of that tag's letter.
struct Style {
    FontSpec font;
    win32::DWORD colour = 0;
    // Kept apart from font.underline, so closing a "u" tag cannot remove an underline that belongs
    // to the font itself.
    int underline = 0;
    int selected = 0;
    // Index into Builder's m_links of the innermost open link, or -1 outside links.
    int link = -1;
    Placement placement = Placement::kBottom;
    int lineHeight = 0;       // "y": pixels, 0 for the font's own
    int paragraphSpacing = 0; // "p": extra pixels above each line of the paragraph
};

// byteIndex is the offset of the image's placeholder in the UTF-8 text. It is compared with the
// offsets of pango's runs to find where the image landed.
struct InlineImage {
    guint byteIndex;
    ImageView view;
    ImageDescriptor descriptor; // source is the frame to draw
};

// A half-open byte range [start, end) of the UTF-8 text. Spans come from successive flushes, so
// they do not overlap and a byte offset matches one at most.
struct PlacementSpan {
    guint start;
    guint end;
    Placement placement;
};

// A byte range like PlacementSpan. While the link is open its end is G_MAXUINT, which Close or the
// end of Build replaces with the real offset.
struct LinkSpan {
    int index;
    std::u16string text;
    guint start;
    guint end;
};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The next blank-separated word of s, removed from it.
std::u16string_view NextWord(std::u16string_view& s) {
    // Blanks before the word are dropped here, so the remainder left by an earlier call may start
    // with one. When only blanks are left the word is empty, which is how callers see the end.
    s = Trim(s);
    std::size_t end = 0;
    while (end < s.size() && !IsBlank(s[end])) {
        ++end;
    }
    const std::u16string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

// The UTF-16 units of the character that starts the text: a surrogate pair is one character.
std::size_t CharLength(std::u16string_view text) {
    // A surrogate without its partner counts as one unit, so the caller still moves forward. The
    // text must not be empty.
    const bool pair = text.size() >= 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF &&
                      text[1] >= 0xDC00 && text[1] <= 0xDFFF;
    return pair ? 2 : 1;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsTagEnd(char16_t c) {
    return c == u'>' || c == u'}';
}

// Turns formatted text into UTF-8 with pango attributes, inline images and link spans.
class Builder {
public:
    // The options are held by reference and the context as a bare pointer, so both have to outlive
    // the builder.
    explicit Builder(const FormattedTextOptions& options, PangoContext* context)
        : m_options(options), m_context(context), m_attributes(render::NewAttributes()) {
        m_style.font = options.font;
        m_style.colour = options.textColour;
        m_singleLine = (options.flags & DT_SINGLELINE) != 0;
    }

    // Reads the text once from left to right. Plain characters collect in m_utf8, and Flush gives
    // them their attributes whenever the style is about to change. What does not parse as a tag is
    // drawn as it stands. Meant for one call per builder, since the results add up in the members.
    void Build(std::u16string_view text);

    const std::string& Text() const { return m_utf8; }
    PangoAttrList* Attributes() const { return m_attributes.get(); }
    const std::vector<InlineImage>& Images() const { return m_images; }
    const std::vector<LinkSpan>& Links() const { return m_links; }
    const std::vector<PlacementSpan>& Placements() const { return m_placements; }

private:
    void Append(std::u16string_view text);
    void Flush();
    // A tag that styles saves the style before it, for its closing tag to restore.
    struct Tag {
        char16_t letter;
        bool styles;
        // A plain function pointer, so the lambdas in the tag table can capture nothing and reach
        // the state through the builder argument.
        void (*open)(Builder& builder, std::u16string_view arguments);
    };
    static const Tag* FindTag(char16_t letter);
    void Open(char16_t letter, std::u16string_view arguments);
    void Close(char16_t letter);
    void NewLine();
    void Object(int width, int top, int height);
    void Image(std::u16string_view arguments);
    void Font(std::u16string_view arguments);
    win32::DWORD Foreground() const;

    const FormattedTextOptions& m_options;
    PangoContext* m_context;
    std::string m_utf8;
    render::AttrListPtr m_attributes;
    std::vector<InlineImage> m_images;
    std::vector<LinkSpan> m_links;
    std::vector<PlacementSpan> m_placements;
    Style m_style;
    // Indexed by letter - 'a'. Build passes on only letters from 'a' to 'z', which keeps the index
    // within the 26 stacks.
    std::array<std::vector<Style>, 26> m_saved; // the style before each open tag, per letter
    // Byte offset of the first text that has no attributes yet. Everything before it has been
    // through Flush.
    std::size_t m_runStart = 0;
    bool m_singleLine = false;
    bool m_raw = false;
};

void Builder::Build(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        const std::u16string_view rest = text.substr(i);
        const bool opener = c == u'<' || c == u'{';
        // Checked before escapes and tags, so inside raw text those are drawn literally.
        if (m_raw) {
            // Raw text ends only at its own closing tag.
            if (opener && rest.size() >= 4 && rest[1] == u'/' && rest[2] == u'r' &&
                IsTagEnd(rest[3])) {
                Close(u'r');
                i += 4;
            } else {
                Append(rest.substr(0, CharLength(rest)));
                i += CharLength(rest);
            }
            continue;
        }
        if (rest.size() >= 3 && opener) {
            // Escapes: "<{>" "<}>" "{<}" "{>}" draw their middle character.
            const std::u16string_view three = rest.substr(0, 3);
            // The middle character goes straight to Append and all three units are skipped, so it
            // is not looked at again as the start of a tag.
            if (three == u"<{>" || three == u"<}>" || three == u"{<}" || three == u"{>}") {
                Append(three.substr(1, 1));
                i += 3;
                continue;
            }
        }
        // The opening and ending brackets need not be of one kind: "{/b>" closes too. Anything
        // between the letter and the end is ignored, and without an end the text is drawn
        // literally.
        if (opener && rest.size() >= 3 && rest[1] == u'/' && rest[2] >= u'a' && rest[2] <= u'z') {
            const std::size_t end = rest.find_first_of(u">}", 3);
            if (end != std::u16string_view::npos) {
                Close(rest[2]);
                i += end + 1;
                continue;
            }
        }
        // The letter must stand alone, so "<bold>" stays text. For "<f 2>" the end is found at 4,
        // the argument is " 2" trimmed to "2", and reading goes on 5 units further.
        if (opener && rest.size() >= 3 && rest[1] >= u'a' && rest[1] <= u'z' &&
            (IsBlank(rest[2]) || IsTagEnd(rest[2]))) {
            const std::size_t end = rest.find_first_of(u">}", 2);
            if (end != std::u16string_view::npos) {
                Open(rest[1], Trim(rest.substr(2, end - 2)));
                i += end + 1;
                continue;
            }
        }
        // A surrogate pair is passed on whole, since its halves cannot be converted to UTF-8 one
        // by one.
        Append(rest.substr(0, CharLength(rest)));
        i += CharLength(rest);
    }
    // The text after the last tag still waits for its attributes.
    Flush();
    // Links never closed run to the end of the text.
    for (LinkSpan& link : m_links) {
        if (link.end == G_MAXUINT) {
            link.end = static_cast<guint>(m_utf8.size());
        }
    }
}

// Takes one character per call, so a break arrives alone and can be compared directly. On several
// lines "\r" is dropped and "\n" breaks, so "\r\n" gives a single break. Raw text passes through
// here too, and its breaks act the same way.
void Builder::Append(std::u16string_view text) {
    if (text == u"\n" || text == u"\r") {
        if (m_singleLine) {
            m_utf8 += ' '; // pango would draw a glyph for the break
        } else if (text == u"\n") {
            NewLine();
        }
        return;
    }
    m_utf8 += render::ToUtf8(text);
}

// The first rule that applies wins: disabled, then link, then the style's own colour, then the
// window's default. A "c" tag inside a link therefore has no visible effect, and a colour of 0
// means "not set".
win32::DWORD Builder::Foreground() const {
    if (m_options.disabled) {
        return m_options.colours.disabledColour;
    }
    if (m_style.link >= 0) {
        return m_style.link == m_options.hoveredLink ? m_options.colours.linkHoverColour
                                                     : m_options.colours.linkColour;
    }
    return m_style.colour != 0 ? m_style.colour : m_options.colours.defaultColour;
}

// Gives the text since m_runStart the attributes of the current style. It has to run before
// m_style changes, or text already collected would take on the new style. With nothing pending it
// returns at once, so extra calls do no harm.
void Builder::Flush() {
    if (m_runStart >= m_utf8.size()) {
        return;
    }
    const auto insert = [&](PangoAttribute* attribute) {
        attribute->start_index = static_cast<guint>(m_runStart);
        attribute->end_index = static_cast<guint>(m_utf8.size());
        // The list takes ownership of the attribute, so nothing here frees it.
        pango_attr_list_insert(m_attributes.get(), attribute);
    };
    render::FontDescriptionPtr description = render::MakeFontDescription(m_style.font);
    insert(pango_attr_font_desc_new(description.get()));
    if (m_style.font.underline || m_style.underline > 0 || m_style.link >= 0) {
        insert(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    const win32::DWORD colour = Foreground();
    // Pango wants 16 bits per channel. Multiplying by 257 repeats the byte: 0xFF becomes 0xFFFF
    // and 0x80 becomes 0x8080.
    insert(pango_attr_foreground_new(((colour >> 16) & 0xFF) * 257, ((colour >> 8) & 0xFF) * 257,
                                     (colour & 0xFF) * 257));
    if (m_style.selected > 0) {
        const win32::DWORD back = m_options.colours.selectedColour;
        insert(pango_attr_background_new(((back >> 16) & 0xFF) * 257, ((back >> 8) & 0xFF) * 257,
                                         (back & 0xFF) * 257));
        // The background attribute has no alpha of its own, so the top byte of the colour goes
        // into a separate one.
        insert(pango_attr_background_alpha_new(static_cast<guint16>((back >> 24) * 257)));
    }
    if (m_style.lineHeight > 0) {
        insert(pango_attr_line_height_new_absolute(ToPango(m_style.lineHeight)));
    }
    if (m_style.placement != Placement::kBottom) {
        // A mark that keeps the run apart from its neighbours; the real rise needs the line.
        insert(pango_attr_rise_new(1));
        // RaisePlacedRuns looks these spans up once the lines are known.
        m_placements.push_back(PlacementSpan{static_cast<guint>(m_runStart),
                                             static_cast<guint>(m_utf8.size()), m_style.placement});
    }
    m_runStart = m_utf8.size();
}

// With paragraph spacing, a placeholder of no width opens the new line and makes it taller. For an
// ascent of 12 and a spacing of 6 it reaches 18 pixels above the baseline, 6 more than the font
// alone.
void Builder::NewLine() {
    m_utf8 += '\n';
    if (m_style.paragraphSpacing > 0) {
        render::FontDescriptionPtr description = render::MakeFontDescription(m_style.font);
        PangoFontMetrics* metrics =
            pango_context_get_metrics(m_context, description.get(), nullptr);
        const int ascent = render::FromPango(pango_font_metrics_get_ascent(metrics));
        // The metrics come with a reference that the caller has to release.
        pango_font_metrics_unref(metrics);
        Object(0, -(ascent + m_style.paragraphSpacing), ascent + m_style.paragraphSpacing);
    }
}

// A placeholder of the given logical size; top is measured from the baseline (negative up).
void Builder::Object(int width, int top, int height) {
    // Text before the placeholder gets its attributes first, so the placeholder becomes a run of
    // its own.
    Flush();
    const guint start = static_cast<guint>(m_utf8.size());
    m_utf8 += kObject;
    PangoRectangle logical{0, ToPango(top), ToPango(width), ToPango(height)};
    // The same rectangle serves as ink and logical extent. Pango lays the character out at this
    // size in place of a glyph.
    PangoAttribute* shape = pango_attr_shape_new(&logical, &logical);
    shape->start_index = start;
    shape->end_index = start + kObjectBytes;
    pango_attr_list_insert(m_attributes.get(), shape);
    // The placeholder also gets the current style, so an image inside a link or a selection
    // carries that style's attributes.
    Flush();
}

const Builder::Tag* Builder::FindTag(char16_t letter) {
    using B = Builder;
    using V = std::u16string_view;
    // A tag marked as styling needs a matching case in Close; otherwise its saved style is popped
    // without being put back.
    static constexpr Tag kTags[] = {
        {u'a', true,
         [](B& b, V a) {
             // The index is taken before the link is added, so links are numbered from 0 in the
             // order they open.
             b.m_style.link = static_cast<int>(b.m_links.size());
             b.m_links.push_back(LinkSpan{b.m_style.link, std::u16string(a),
                                          static_cast<guint>(b.m_utf8.size()), G_MAXUINT});
         }},
        {u'b', true,
         [](B& b, V) { b.m_style.font.weight = std::max(b.m_style.font.weight, kBoldWeight); }},
        {u'c', true,
         [](B& b, V a) {
             // The alpha is forced to opaque. This also keeps black apart from "not set": it
             // becomes 0xFF000000, where a plain 0 would make Foreground use the default colour.
             b.m_style.colour = ParseColour(a, LeadingBlanks::kSkipped) | 0xFF000000;
         }},
        {u'f', true, [](B& b, V a) { b.Font(a); }},
        {u'i', true, [](B& b, V) { b.m_style.font.italic = true; }},
        {u'n', false,
         [](B& b, V) {
             if (!b.m_singleLine) {
                 b.Flush();
                 b.NewLine();
             }
         }},
        {u'p', true,
         [](B& b, V a) {
             // Set before the break below, so the line that starts the paragraph already has the
             // new spacing.
             b.m_style.paragraphSpacing = TagPixels(a);
             // No break at the very start of the text or right after another break, which would
             // leave an empty line.
             if (!b.m_singleLine && !b.m_utf8.empty() && b.m_utf8.back() != '\n')
                 b.NewLine();
         }},
        {u'r', false, [](B& b, V) { b.m_raw = true; }},
        {u's', true, [](B& b, V) { ++b.m_style.selected; }},
        {u'u', true, [](B& b, V) { ++b.m_style.underline; }},
        {u'v', true,
         [](B& b, V a) {
             // The words are compared exactly. Any other argument, or none, means the baseline.
             b.m_style.placement = a == u"top"      ? Placement::kTop
                                   : a == u"center" ? Placement::kCentre
                                                    : Placement::kBottom;
         }},
        {u'x', false, [](B& b, V a) { b.Object(TagPixels(a), 0, 0); }},
        {u'y', true, [](B& b, V a) { b.m_style.lineHeight = TagPixels(a); }},
    };
    const auto* tag = std::find_if(std::begin(kTags), std::end(kTags),
                                   [letter](const Tag& t) { return t.letter == letter; });
    return tag != std::end(kTags) ? tag : nullptr;
}

void Builder::Open(char16_t letter, std::u16string_view arguments) {
    // With arguments "i" is an image, not italics.
    if (letter == u'i' && !arguments.empty()) {
        // An image saves no style, so it takes no closing tag.
        Image(arguments);
        return;
    }
    const Tag* tag = FindTag(letter);
    if (tag == nullptr)
        return; // a tag of no meaning draws nothing
    if (tag->styles) {
        // Text collected so far is finished in the old style, and that style is saved before the
        // tag's function alters it.
        Flush();
        m_saved[letter - u'a'].push_back(m_style);
    }
    tag->open(*this, arguments);
}

// Undoes the latest open tag of this letter, whatever was opened after it. A closing tag without
// an open one, or for a letter that saves no style, is ignored.
void Builder::Close(char16_t letter) {
    if (letter == u'r') {
        m_raw = false;
        return;
    }
    std::vector<Style>& saved = m_saved[letter - u'a'];
    if (saved.empty()) {
        return;
    }
    Flush();
    // In "<b>x<i>y</b>z" the style saved for "b" gives back the normal weight, while the italics
    // set later stay on, so z is drawn in plain italics.
    const Style before = saved.back();
    saved.pop_back();
    // Only what this tag changed goes back; tags opened inside it stay in force.
    switch (letter) {
    case u'a':
        if (m_style.link >= 0) {
            // The style still holds the link being closed; the line after the block returns to an
            // enclosing link or to -1.
            m_links[static_cast<std::size_t>(m_style.link)].end = static_cast<guint>(m_utf8.size());
        }
        m_style.link = before.link;
        break;
    case u'b':
        m_style.font.weight = before.font.weight;
        break;
    case u'c':
        m_style.colour = before.colour;
        break;
    case u'f':
        m_style.font = before.font;
        break;
    case u'i':
        m_style.font.italic = before.font.italic;
        break;
    case u'p':
        m_style.paragraphSpacing = before.paragraphSpacing;
        break;
    case u's':
        m_style.selected = before.selected;
        break;
    case u'u':
        m_style.underline = before.underline;
        break;
    case u'v':
        m_style.placement = before.placement;
        break;
    case u'y':
        m_style.lineHeight = before.lineHeight;
        break;
    default:
        break;
    }
}

// An argument starting with a digit is a font id, and the font stays as it was when there is no
// look-up or the id is unknown. Otherwise the first word is the face, and size and style words
// follow in any order: "Sans 14 bold" gives size 14 and weight 700.
void Builder::Font(std::u16string_view arguments) {
    if (!arguments.empty() && IsDigit(arguments.front())) {
        if (m_options.fontById) {
            if (const std::optional<FontSpec> font =
                    m_options.fontById(ParseInt(arguments).value)) {
                m_style.font = *font;
            }
        }
        return;
    }
    std::u16string_view rest = arguments;
    const std::u16string_view face = NextWord(rest);
    // The description starts afresh: size, weight, italics and underline are reset below rather
    // than inherited, so "<f Sans>" inside bold text is not bold.
    FontSpec font = m_style.font;
    font.face = face;
    font.size = kDefaultTagFontSize;
    font.weight = DefaultUiFont().weight;
    font.italic = false;
    font.underline = false;
    for (std::u16string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
        if (IsDigit(word.front())) {
            // A size of 0 is raised to 1. Words that are neither a number nor a known style are
            // skipped.
            font.size = std::max(TagPixels(word), 1);
        } else if (word == u"bold") {
            font.weight = kBoldWeight;
        } else if (word == u"underline") {
            font.underline = true;
        } else if (word == u"italic") {
            font.italic = true;
        }
    }
    m_style.font = font;
}

// "<i name [count [index]]>" or "<i file='...' ... [count [index]]>".
void Builder::Image(std::u16string_view arguments) {
    std::u16string_view rest = arguments;
    std::u16string_view descriptorText;
    // Quoted values may contain blanks, so this form is cut at the last quote and not by words.
    // "file='a.png' 4 2" splits into "file='a.png'" and " 4 2", giving count 4 and index 2.
    if (arguments.find(u"='") != std::u16string_view::npos) {
        const std::size_t lastQuote = arguments.rfind(u'\'');
        descriptorText = arguments.substr(0, lastQuote + 1);
        rest = arguments.substr(lastQuote + 1);
    } else {
        descriptorText = NextWord(rest);
    }
    // At least one frame, which also keeps the division by count below valid.
    const int count = std::max(ParseInt(NextWord(rest)).value, 1);
    int index = ParseInt(NextWord(rest)).value;
    if (index < 0 || index >= count) {
        index = 0;
    }
    ImageDescriptor descriptor = ParseImageDescriptor(descriptorText);
    std::optional<ImageView> view;
    if (m_options.image && !descriptor.IsEmpty()) {
        view = m_options.image(descriptor);
    }
    // Without pixels no placeholder is added, so the text closes up as if the tag were absent.
    if (!view || view->IsEmpty()) {
        return;
    }
    win32::RECT source{0, 0, view->width, view->height};
    const win32::RECT& given = descriptor.source;
    // A source of all zeros stands for the whole image. Any other is cut to the image's bounds,
    // and one that ends up empty draws nothing.
    if (given.left != 0 || given.top != 0 || given.right != 0 || given.bottom != 0) {
        source = {std::max(given.left, 0), std::max(given.top, 0),
                  std::min(given.right, view->width), std::min(given.bottom, view->height)};
    }
    if (render::IsEmpty(source)) {
        return;
    }
    // Frames lie side by side. A source 100 wide with 4 frames gives 25 each, so index 2 covers 50
    // to 75 from the source's left edge.
    const int frameWidth = std::max(render::Width(source) / count, 1);
    // More frames than pixels: the frames past the image's end show its first one.
    if (static_cast<long long>(frameWidth) * index > render::Width(source) - frameWidth)
        index = 0;
    source.left += frameWidth * index;
    source.right = source.left + frameWidth;
    descriptor.source = source;
    // DrawFormattedText works out the destination itself from the frame's size.
    descriptor.dest = {};
    descriptor.corner = {};
    const int height = render::Height(source);

    render::FontDescriptionPtr description = render::MakeFontDescription(m_style.font);
    PangoFontMetrics* metrics = pango_context_get_metrics(m_context, description.get(), nullptr);
    const int ascent = render::FromPango(pango_font_metrics_get_ascent(metrics));
    const int descent = render::FromPango(pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    int top = -height; // on the baseline
    if (m_style.placement == Placement::kTop) {
        top = -ascent;
    } else if (m_style.placement == Placement::kCentre) {
        // The image's middle is set on the middle of the font's height. With ascent 12, descent 4
        // and height 20 the top is -4 - 10 = -14, so the image spans -14 to 6 around -4, as the
        // text spans -12 to 4.
        top = -(ascent - descent) / 2 - height / 2;
    }
    // Recorded before Object runs. The flush there adds no text, so this is the offset at which
    // the placeholder is written.
    m_images.push_back(InlineImage{static_cast<guint>(m_utf8.size()), *view, descriptor});
    Object(frameWidth, top, height);
}

// "v top" and "v center": text runs move up from the baseline to the top or the middle of their
// line. Images are placed by their own shapes.
void RaisePlacedRuns(PangoLayout* layout, const Builder& builder) {
    if (builder.Placements().empty()) {
        return;
    }
    // The changes go into a copy, so the list in use by the layout stays as it is during the walk.
    render::AttrListPtr attributes{pango_attr_list_copy(builder.Attributes())};
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        // Pango reports the end of each line as a null run. In this loop "continue" still goes to
        // the next run.
        if (run == nullptr) {
            continue;
        }
        const guint offset = static_cast<guint>(run->item->offset);
        const auto isImage = [&](const InlineImage& image) { return image.byteIndex == offset; };
        if (std::any_of(builder.Images().begin(), builder.Images().end(), isImage)) {
            continue;
        }
        const auto span = std::find_if(
            builder.Placements().begin(), builder.Placements().end(),
            [&](const PlacementSpan& p) { return p.start <= offset && offset < p.end; });
        if (span == builder.Placements().end()) {
            continue;
        }
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        const int baseline = pango_layout_iter_get_baseline(iter);
        PangoFontMetrics* metrics = pango_font_get_metrics(run->item->analysis.font, nullptr);
        const int ascent = pango_font_metrics_get_ascent(metrics);
        const int descent = pango_font_metrics_get_descent(metrics);
        pango_font_metrics_unref(metrics);
        // All values are in pango units and a positive rise moves up. Top: with the baseline 20
        // below the line's top and an ascent of 12, the rise is 8. Centre: with baseline 20,
        // ascent 12 and descent 4 the run's middle is at 16; in a line from 0 to 24 the middle is
        // 12, so the rise is 4.
        const int rise = span->placement == Placement::kTop
                             ? (baseline - line.y) - ascent
                             : (baseline - (ascent - descent) / 2) - (line.y + line.height / 2);
        PangoAttribute* attribute = pango_attr_rise_new(rise);
        attribute->start_index = offset;
        attribute->end_index = offset + static_cast<guint>(run->item->length);
        // Replaces the mark left by Flush over this run; a plain insert would leave both in the
        // list.
        pango_attr_list_change(attributes.get(), attribute);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    // Set once after the walk, because new attributes make pango lay the text out again.
    pango_layout_set_attributes(layout, attributes.get());
}

// Owns copies of the images and links, since the builder that collected them ends with
// MakeFormattedLayout.
struct FormattedLayout {
    render::LayoutPtr layout;
    std::vector<InlineImage> images;
    std::vector<LinkSpan> links;
    win32::RECT origin;
};

// Shared by drawing and measuring, so both break lines alike. The order matters: text and
// attributes come before the placement, the rises need the finished lines, and the origin comes
// last because the rises can change the layout's size.
FormattedLayout MakeFormattedLayout(std::u16string_view text, const win32::RECT& rect,
                                    const FormattedTextOptions& options) {
    InitialiseFonts();
    FormattedLayout result{render::MakeLayout(), {}, {}, {}};
    PangoLayout* layout = result.layout.get();
    Builder builder(options, pango_layout_get_context(layout));
    builder.Build(text);
    render::FontDescriptionPtr description = render::MakeFontDescription(options.font);
    pango_layout_set_font_description(layout, description.get());
    pango_layout_set_text(layout, builder.Text().data(), static_cast<int>(builder.Text().size()));
    pango_layout_set_attributes(layout, builder.Attributes());
    render::ApplyPlacement(layout, options.flags, render::Width(rect), render::Height(rect));
    RaisePlacedRuns(layout, builder);
    result.origin = render::PlaceLayout(layout, options.flags, rect);
    result.images = builder.Images();
    result.links = builder.Links();
    return result;
}

// Each link's rectangles, one per line it runs over, in target coordinates.
std::vector<FormattedLink> LinkRects(const FormattedLayout& placed) {
    std::vector<FormattedLink> out;
    PangoLayoutIter* iter = pango_layout_get_iter(placed.layout.get());
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle lineRect;
        pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
        // Lines and links both use byte offsets into the same UTF-8 text, so a link's part on this
        // line is the overlap of the two ranges.
        const guint lineStart = static_cast<guint>(line->start_index);
        const guint lineEnd = lineStart + static_cast<guint>(line->length);
        for (const LinkSpan& link : placed.links) {
            const guint start = std::max(link.start, lineStart);
            const guint end = std::min(link.end, lineEnd);
            if (start >= end) {
                continue;
            }
            int* ranges = nullptr;
            int count = 0;
            // Pango allocates the array and fills it with count pairs of left and right. Text of
            // mixed direction can give several pairs on one line. The positions count from the
            // layout's left edge, so adding the origin is enough.
            pango_layout_line_get_x_ranges(line, static_cast<int>(start), static_cast<int>(end),
                                           &ranges, &count);
            for (int i = 0; i < count; ++i) {
                const int left = render::FromPango(ranges[2 * i]);
                const int right = render::FromPango(ranges[2 * i + 1]);
                // Parts that come to no whole pixel of width give no rectangle.
                if (right <= left) {
                    continue;
                }
                out.push_back(FormattedLink{
                    link.index,
                    link.text,
                    {placed.origin.left + left, placed.origin.top + render::FromPango(lineRect.y),
                     placed.origin.left + right,
                     placed.origin.top + render::FromPango(lineRect.y + lineRect.height)}});
            }
            g_free(ranges);
        }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return out;
}

// Alignment inside the layout's width can move the text away from the origin, so the logical x is
// added on both sides.
win32::RECT Extent(const FormattedLayout& placed) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(placed.layout.get(), nullptr, &logical);
    return win32::RECT{render::Add(placed.origin.left, logical.x), placed.origin.top,
                       render::Add(placed.origin.left, logical.x + logical.width),
                       render::Add(placed.origin.top, logical.height)};
}

} // namespace

// The extent and the links are worked out even when nothing can be drawn, so callers get them
// without a cairo context or with the rectangle clipped away. Link rectangles are not cut to the
// visible area.
FormattedTextResult RenderTarget::DrawFormattedText(std::u16string_view text,
                                                    const win32::RECT& rect,
                                                    const FormattedTextOptions& options) {
    FormattedLayout placed = MakeFormattedLayout(text, rect, options);
    FormattedTextResult result{Extent(placed), LinkRects(placed)};
    const win32::RECT area = render::Intersect(rect, m_clip);
    if (m_cr == nullptr || render::IsEmpty(area)) {
        return result;
    }
    // Save and restore confine the clip and the source colour to the text.
    cairo_save(m_cr);
    cairo_rectangle(m_cr, area.left, area.top, render::Width(area), render::Height(area));
    cairo_clip(m_cr);
    // Applies only where no foreground attribute does; flushed runs bring their own colour.
    render::SetOpaqueSource(m_cr, options.colours.defaultColour);
    cairo_move_to(m_cr, placed.origin.left, placed.origin.top);
    pango_cairo_show_layout(m_cr, placed.layout.get());
    cairo_restore(m_cr);

    // Pango leaves an empty space for each placeholder, and a second walk over the runs fills in
    // the images.
    if (!placed.images.empty()) {
        const win32::RECT savedClip = m_clip;
        // The cairo clip set for the text is gone by now, so the target's own clip is narrowed to
        // the same area while images are drawn and put back afterwards.
        m_clip = area;
        PangoLayoutIter* iter = pango_layout_get_iter(placed.layout.get());
        do {
            PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
            if (run == nullptr) {
                continue;
            }
            for (const InlineImage& image : placed.images) {
                if (static_cast<guint>(run->item->offset) != image.byteIndex) {
                    continue;
                }
                PangoRectangle logical;
                // For a placeholder these extents are the shape given to Object, so the position
                // already includes the tag's placement and the line's alignment.
                pango_layout_iter_get_run_extents(iter, nullptr, &logical);
                const int x = placed.origin.left + render::FromPango(logical.x);
                const int y = placed.origin.top + render::FromPango(logical.y);
                const win32::RECT dest{x, y, x + render::Width(image.descriptor.source),
                                       y + render::Height(image.descriptor.source)};
                DrawImage(image.view, image.descriptor, dest);
            }
        } while (pango_layout_iter_next_run(iter));
        pango_layout_iter_free(iter);
        m_clip = savedClip;
    }
    return result;
}

// Runs the same layout in a rectangle at 0,0 without drawing. The extent and link rectangles are
// therefore relative to that corner.
FormattedTextResult MeasureFormattedText(std::u16string_view text, int maxWidth,
                                         const FormattedTextOptions& options) {
    FormattedTextOptions measuring = options;
    // Alignment would shift the text within the rectangle, above all vertically in one of this
    // height. Flags that affect line breaking stay.
    measuring.flags &= ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_CALCRECT);
    FormattedLayout placed = MakeFormattedLayout(text, {0, 0, maxWidth, 0x3FFFFFFF}, measuring);
    return FormattedTextResult{Extent(placed), LinkRects(placed)};
}

} // namespace DuiLib
