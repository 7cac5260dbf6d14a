// The skin markup reader: one pass, left to right, into a flat table of elements.
#include "toolkit/markup/Markup.h"

#include "platform/win32.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <utility>

namespace DuiLib {
namespace {

constexpr std::size_t kErrorLocationLength = 49;

// Code 0 counts as blank here, unlike in the reader of colour values.
bool IsBlank(char16_t c) {
    return c <= u' ';
}

// A name ends at the first other character, so "-", "." and letters outside ASCII cannot be part
// of one.
bool IsNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u':';
}

struct Entity {
    std::u16string_view name; // without "&", with ";"
    char16_t character;
};
constexpr Entity kEntities[] = {
    {u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''},
};

} // namespace

// Walks the text once and fills the document's element and attribute tables. Names and values are
// stored as spans into m_text, which is also decoded in place, so the text must stay unchanged
// once parsing is over. The parent links double as the stack of open elements, with m_current as
// its top.
class CMarkup::Parser {
public:
    explicit Parser(CMarkup& markup) : m_markup(markup), m_text(markup.m_text) {}

    bool Run() {
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                return FinishAtEnd();
            // Stray text is allowed only inside an open element; at the top level anything but "<"
            // is an error. Several top-level elements may follow one another.
            if (m_current != -1 && m_text[m_pos] != u'<') {
                SkipText();
                continue;
            }
            if (m_text[m_pos] != u'<')
                return Fail(u"Expected start tag");
            // These three tests must come before OpenElement, which would reject "!", "?" or "/"
            // as an empty name.
            if (LookingAt(u"<!")) {
                SkipPast(u"->");
            } else if (LookingAt(u"<?")) {
                SkipPast(u"?>");
            } else if (LookingAt(u"</")) {
                if (!CloseElement())
                    return false;
            } else if (!OpenElement()) {
                return false;
            }
        }
    }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }

    bool LookingAt(std::u16string_view what) const {
        return std::u16string_view(m_text).substr(m_pos).starts_with(what);
    }

    void SkipBlanks() {
        while (!AtEnd() && IsBlank(m_text[m_pos]))
            ++m_pos;
    }

    // Text between elements has no meaning: it is stepped over.
    void SkipText() {
        const std::size_t next = m_text.find(u'<', m_pos);
        m_pos = next == UiString::npos ? m_text.size() : next;
    }

    void SkipPast(std::u16string_view terminator) {
        // The search starts behind the two opening characters, so that they cannot serve as part
        // of the terminator: "<?>" is not yet closed. Without a terminator the rest of the text is
        // skipped.
        const std::size_t end = m_text.find(terminator, m_pos + 2);
        m_pos = end == UiString::npos ? m_text.size() : end + terminator.size();
    }

    // The span may be empty; callers that need a name test its length. The casts hold because
    // Parse refuses texts whose offsets would not fit in 32 bits.
    Span ReadName() {
        const std::size_t start = m_pos;
        while (!AtEnd() && IsNameChar(m_text[m_pos]))
            ++m_pos;
        return Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(m_pos - start)};
    }

    // Returns false so that callers can write `return Fail(...)`. The position is clamped because
    // substr throws for a start beyond the end; at the end the location is empty.
    bool Fail(std::u16string_view message) {
        m_markup.m_errorMessage = message;
        m_markup.m_errorLocation =
            m_text.substr(std::min(m_pos, m_text.size()), kErrorLocationLength);
        return false;
    }

    // The root and its direct children may stay open at the very end of the text.
    bool FinishAtEnd() {
        if (m_markup.m_elements.empty())
            return Fail(u"Expected start tag");
        if (m_current == -1)
            return true;
        // So `<Window><A>` is accepted, with A's parent being the root, while `<Window><A><B>`
        // fails because B's parent A has a parent itself.
        const int parent = m_markup.m_elements[m_current].parent;
        if (parent == -1 || m_markup.m_elements[parent].parent == -1)
            return true;
        return Fail(u"Expected end-tag start");
    }

    // Appends an element and links it into the tree. Links are indexes, not pointers, because the
    // table moves when it grows.
    int AddElement(Span name) {
        std::vector<Element>& elements = m_markup.m_elements;
        // Capacity grows by half plus 500: from 0 to 500, then to 1250.
        if (elements.size() == elements.capacity())
            elements.reserve(elements.capacity() + elements.capacity() / 2 + 500);
        const int index = static_cast<int>(elements.size());
        Element element;
        element.name = name;
        element.parent = m_current;
        // The new element is not yet counted in m_openDepth, hence the + 1; a top-level element
        // has depth 1.
        m_markup.m_maxDepth = std::max(m_markup.m_maxDepth, m_openDepth + 1);
        // An element's attributes are added before the next element is, so they lie side by side
        // and a start index with a count is enough to find them.
        element.firstAttribute = static_cast<std::uint32_t>(m_markup.m_attributes.size());
        elements.push_back(element);
        // Must come before `previous` is bound below: growing this vector could move the slot the
        // reference points at.
        m_lastChild.push_back(-1);

        // Remembering the last child lets a sibling be appended without walking the chain. The
        // first child is linked from its parent, later ones from the sibling before them; a first
        // top-level element has nothing to be linked from.
        int& previous = m_current == -1 ? m_lastTopLevel : m_lastChild[m_current];
        if (previous == -1) {
            if (m_current != -1)
                elements[m_current].child = index;
        } else {
            elements[previous].sibling = index;
        }
        previous = index;
        return index;
    }

    // Replaces the entities of text[start, end) in place; returns the new length.
    std::uint32_t DecodeEntities(std::size_t start, std::size_t end) {
        const char16_t* const first = m_text.data() + start;
        const char16_t* const ampersand = std::find(first, first + (end - start), u'&');
        // Text before the first "&" stays where it is, and without one the loop does not run at
        // all.
        std::size_t write = start + static_cast<std::size_t>(ampersand - first);
        for (std::size_t read = write; read < end;) {
            char16_t c = m_text[read++];
            if (c == u'&') {
                // `rest` stops at `end`, so an entity cannot be completed by characters behind the
                // closing quote. An "&" that starts no known entity is kept as it is.
                const std::u16string_view rest(m_text.data() + read, end - read);
                for (const Entity& entity : kEntities) {
                    if (rest.starts_with(entity.name)) {
                        c = entity.character;
                        read += entity.name.size();
                        break;
                    }
                }
            }
            // An entity is longer than its character, so `write` cannot overtake `read`. `a&lt;b`
            // shrinks from 6 units to 3. Output is not scanned again: `&amp;lt;` yields `&lt;`,
            // not "<".
            m_text[write++] = c;
        }
        return static_cast<std::uint32_t>(write - start);
    }

    bool OpenElement() {
        ++m_pos; // "<"
        const Span name = ReadName();
        // A name that runs to the end of the text is an error too, since the tag cannot be closed
        // any more.
        if (AtEnd() || name.length == 0)
            return Fail(u"Error parsing element name");
        // Added before its attributes are read, because they are counted on it. If a later step
        // fails, Parse drops the whole table.
        const int element = AddElement(name);

        for (;;) {
            // Blanks are optional here, so `a="1"b="2"` reads as two attributes.
            SkipBlanks();
            if (AtEnd())
                return Fail(u"Expected start-tag closing");
            if (m_text[m_pos] == u'/' || m_text[m_pos] == u'>')
                break;
            const Span attributeName = ReadName();
            SkipBlanks();
            if (attributeName.length == 0 || AtEnd() || m_text[m_pos] != u'=')
                return Fail(u"Error while parsing attributes");
            ++m_pos;
            SkipBlanks();
            if (AtEnd() || m_text[m_pos] != u'"')
                return Fail(u"Expected attribute value");
            ++m_pos;
            const std::size_t valueStart = m_pos;
            // The closing quote is looked for before entities are decoded, so `&quot;` can put a
            // quote into a value without ending it. A ">" or "<" inside the value has no effect
            // either.
            const std::size_t quote = m_text.find(u'"', valueStart);
            if (quote == UiString::npos)
                return Fail(u"Error while parsing attribute string");
            const std::uint32_t valueLength = DecodeEntities(valueStart, quote);
            // Decoding may have left old characters between the new end of the value and the
            // quote; going on from the quote's original position steps over them.
            m_pos = quote + 1;

            Element& owner = m_markup.m_elements[element];
            // Attributes beyond the limit are still checked for form, but not stored.
            if (owner.attributeCount < kMaxAttributes) {
                m_markup.m_attributes.push_back(Attribute{
                    attributeName, Span{static_cast<std::uint32_t>(valueStart), valueLength}});
                ++owner.attributeCount;
            }
        }

        // The "/" must be followed directly by ">". Such an element is complete at once, so
        // neither m_current nor m_openDepth changes.
        if (m_text[m_pos] == u'/') {
            if (m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != u'>')
                return Fail(u"Expected start-tag closing");
            m_pos += 2;
            return true;
        }
        ++m_pos; // ">"
        m_current = element;
        ++m_openDepth;
        return true;
    }

    bool CloseElement() {
        m_pos += 2; // "</"
        const Span name = ReadName();
        // The test for -1 has to come first, as m_current is used as an index next. Names are
        // compared with case, so `</window>` does not close `<Window>`.
        if (m_current == -1 ||
            m_markup.View(name) != m_markup.View(m_markup.m_elements[m_current].name))
            return Fail(u"Unmatched closing tag");
        SkipBlanks();
        if (AtEnd() || m_text[m_pos] != u'>')
            return Fail(u"Unmatched closing tag");
        ++m_pos;
        // Going to the parent takes the element off the stack; m_openDepth has to follow in step,
        // or the depths recorded by AddElement would be wrong.
        m_current = m_markup.m_elements[m_current].parent;
        --m_openDepth;
        return true;
    }

    CMarkup& m_markup;
    UiString& m_text;
    std::size_t m_pos = 0;
    // An index into the element table, or -1 at the top level.
    int m_current = -1;  // the innermost open element
    int m_openDepth = 0; // elements open around the position
    int m_lastTopLevel = -1;
    // Runs parallel to the element table; -1 stands for no child yet.
    std::vector<int> m_lastChild; // per element, while parsing
};

bool CMarkup::Load(std::u16string_view text) {
    // Copied first: the text may be a view of the document being replaced.
    return Parse(UiString(text));
}

bool CMarkup::LoadFromBytes(std::span<const std::uint8_t> utf8) {
    // Removed here because the conversion would keep the mark as a character, and Run would then
    // stop at it with "Expected start tag".
    if (utf8.size() >= 3 && utf8[0] == 0xEF && utf8[1] == 0xBB && utf8[2] == 0xBF)
        utf8 = utf8.subspan(3);
    // Decoded once, straight into the document's buffer: UTF-16 never needs more units than
    // UTF-8 has bytes.
    UiString text;
    // The conversion takes its lengths as int. Empty or larger input leaves `text` empty, and
    // Parse then fails with "Expected start tag".
    if (!utf8.empty() && utf8.size() <= static_cast<std::size_t>(INT_MAX)) {
        text.resize(utf8.size());
        const int units = win32::MultiByteToWideChar(
            win32::CP_UTF8, 0, reinterpret_cast<const char*>(utf8.data()),
            static_cast<int>(utf8.size()), text.data(), static_cast<int>(text.size()));
        // Cuts the buffer to the units written: two bytes for "é" leave one unit. A failed
        // conversion returns 0 and so also ends as empty text.
        text.resize(static_cast<std::size_t>(std::max(units, 0)));
    }
    return Parse(std::move(text));
}

bool CMarkup::Parse(UiString text) {
    Release();
    // Spans hold 32-bit offsets.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        m_errorMessage = u"Expected start tag";
        return false;
    }
    m_text = std::move(text);
    Parser parser(*this);
    if (parser.Run())
        return true;
    // Release clears the error fields as well, so they are moved out first and put back after it.
    // A failed parse thus leaves no elements, just the message and its location.
    UiString message = std::move(m_errorMessage);
    UiString location = std::move(m_errorLocation);
    Release();
    m_errorMessage = std::move(message);
    m_errorLocation = std::move(location);
    return false;
}

// Views obtained from nodes point into m_text and must not be used after this, nor after a new
// load, which calls it through Parse.
void CMarkup::Release() {
    m_text.clear();
    m_elements.clear();
    m_attributes.clear();
    m_errorMessage.clear();
    m_errorLocation.clear();
    m_maxDepth = 0;
}

CMarkupNode CMarkup::GetRoot() const {
    // Element 0 is the first top-level element; further ones can be reached as its siblings.
    return m_elements.empty() ? CMarkupNode() : CMarkupNode(this, 0);
}

CMarkupNode CMarkupNode::GetParent() const {
    if (!IsValid())
        return {};
    const int parent = m_markup->m_elements[m_element].parent;
    return parent == -1 ? CMarkupNode() : CMarkupNode(m_markup, parent);
}

CMarkupNode CMarkupNode::GetSibling() const {
    if (!IsValid())
        return {};
    const int sibling = m_markup->m_elements[m_element].sibling;
    return sibling == -1 ? CMarkupNode() : CMarkupNode(m_markup, sibling);
}

CMarkupNode CMarkupNode::GetChild() const {
    if (!IsValid())
        return {};
    const int child = m_markup->m_elements[m_element].child;
    return child == -1 ? CMarkupNode() : CMarkupNode(m_markup, child);
}

// Finds the first direct child with exactly this name, case included; deeper elements are not
// searched.
CMarkupNode CMarkupNode::GetChild(std::u16string_view name) const {
    for (CMarkupNode child = GetChild(); child; child = child.GetSibling()) {
        if (child.GetName() == name)
            return child;
    }
    return {};
}

bool CMarkupNode::HasChildren() const {
    return IsValid() && m_markup->m_elements[m_element].child != -1;
}

std::u16string_view CMarkupNode::GetName() const {
    return IsValid() ? m_markup->View(m_markup->m_elements[m_element].name) : std::u16string_view();
}

int CMarkupNode::GetAttributeCount() const {
    return IsValid() ? static_cast<int>(m_markup->m_elements[m_element].attributeCount) : 0;
}

std::u16string_view CMarkupNode::GetAttributeName(int index) const {
    // An invalid node has a count of 0, so this range check covers it too.
    if (index < 0 || index >= GetAttributeCount())
        return {};
    const auto& element = m_markup->m_elements[m_element];
    return m_markup->View(m_markup->m_attributes[element.firstAttribute + index].name);
}

std::u16string_view CMarkupNode::GetAttributeValue(int index) const {
    if (index < 0 || index >= GetAttributeCount())
        return {};
    const auto& element = m_markup->m_elements[m_element];
    return m_markup->View(m_markup->m_attributes[element.firstAttribute + index].value);
}

// Gives nullopt for a missing attribute and an empty view for one written as `""`. Names are
// compared with case, and when a name occurs twice the first one counts.
std::optional<std::u16string_view> CMarkupNode::GetAttributeValue(std::u16string_view name) const {
    const int count = GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        if (GetAttributeName(i) == name)
            return GetAttributeValue(i);
    }
    return std::nullopt;
}

} // namespace DuiLib
