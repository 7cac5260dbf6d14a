// Substitution of language texts.
#include "toolkit/render/LanguageText.h"

namespace DuiLib {

// Copies the text unit by unit and splices in looked-up texts, jumping past the closing brace
// after each one. When a marker is malformed or unknown, just its percent sign is copied and
// scanning resumes at the next unit.
std::u16string SubstituteLanguageTexts(std::u16string_view text, const LanguageLookup& lookup) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'{' && lookup) {
            std::size_t j = i + 2;
            long long id = 0;
            // Stops once id passes the int range, so a long run of digits cannot overflow it.
            while (j < text.size() && text[j] >= u'0' && text[j] <= u'9' && id <= 0x7FFFFFFF) {
                id = id * 10 + (text[j] - u'0');
                ++j;
            }
            if (j < text.size() && text[j] == u'}' && id <= 0x7FFFFFFF) {
                if (const std::u16string* replacement = lookup(static_cast<int>(id))) {
                    out += *replacement;
                    i = j + 1;
                    continue;
                }
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace DuiLib
