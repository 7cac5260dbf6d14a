// Reading image descriptors.
#include "toolkit/render/ImageDescriptor.h"
#include "toolkit/core/Values.h"

#include <algorithm>

namespace DuiLib {

namespace {

// Reads an image descriptor from text. ReadPair cuts one key='value' pair off the front and
// ParseImageDescriptor passes it to Apply, until a pair is malformed or the spacing is wrong; what
// was read before then stays in effect. Pair only holds views into the caller's text, while the
// descriptor stores its own strings.
struct Pair {
    std::u16string_view key;
    std::u16string_view value;
};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// One key='value' pair at the start of text; the rest is left in text.
bool ReadPair(std::u16string_view& text, Pair& pair) {
    std::size_t i = 0;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != u'=' && text[i] != u'\'') {
        ++i;
    }
    if (i == 0) {
        return false;
    }
    pair.key = text.substr(0, i);
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    if (i >= text.size() || text[i] != u'=') {
        return false;
    }
    ++i;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    if (i >= text.size() || text[i] != u'\'') {
        return false;
    }
    // There is no escape: the value ends at the next single quote.
    const std::size_t close = text.find(u'\'', i + 1);
    if (close == std::u16string_view::npos) {
        return false;
    }
    pair.value = text.substr(i + 1, close - i - 1);
    // Text moves on only after a complete pair; the failing returns leave it untouched.
    text.remove_prefix(close + 1);
    return true;
}

void Apply(ImageDescriptor& d, const Pair& pair, DescriptorForm form) {
    // Keys of the first form alone match no branch in the second form and so are ignored.
    const bool first = form == DescriptorForm::kFirst;
    const std::u16string_view key = pair.key;
    const std::u16string_view value = pair.value;
    if (key == u"file" || key == u"res") {
        d.name = value;
    } else if (key == u"restype") {
        d.resType = value;
    } else if (key == u"color" && first) {
        d.colour = true;
    } else if (key == u"dest") {
        d.dest = ParseRect(value);
    } else if (key == u"source") {
        d.source = ParseRect(value);
    } else if ((key == u"corner" || (key == u"scale9" && first))) {
        d.corner = ParseRect(value);
    } else if (key == u"mask") {
        d.mask = ParseColour(value, LeadingBlanks::kSkipped);
    } else if (key == u"fade") {
        // Out-of-range values are held to the limits: '300' gives 255.
        d.fade = std::clamp(ParseInt(value).value, 0, 255);
    } else if (key == u"hole") {
        // Only the exact lower-case word switches it on; another value, such as '1', switches it
        // off.
        d.hole = value == u"true";
    } else if (key == u"xtiled") {
        d.xTiled = value == u"true";
    } else if (key == u"ytiled") {
        d.yTiled = value == u"true";
    } else if (key == u"hsl" && first) {
        d.hsl = value == u"true";
    }
}

} // namespace

ImageDescriptor ParseImageDescriptor(std::u16string_view text, DescriptorForm form) {
    ImageDescriptor d;
    std::u16string_view rest = text;
    Pair pair;
    bool anyPair = false;
    while (ReadPair(rest, pair)) {
        anyPair = true;
        // An empty value keeps the default but still counts as a pair, so file='' leaves the name
        // empty instead of taking the whole text.
        if (!pair.value.empty()) {
            Apply(d, pair, form);
        }
        // Exactly one space between pairs; a second one ends the list.
        if (rest.size() < 2 || rest[0] != u' ' || IsBlank(rest[1])) {
            break;
        }
        rest.remove_prefix(1);
    }
    // A plain name such as back.png has no "=" after it, so ReadPair fails at once and the text
    // itself is the name.
    if (!anyPair) {
        d.name = text;
    }
    // A colour flag without file or res has no colour text to draw from, so it is dropped.
    if (d.name.empty() || !d.colour) {
        d.colour = false;
    }
    return d;
}

} // namespace DuiLib
