// The markup's number, rectangle and colour syntaxes, read through the toolkit's value parsers.
#include "toolkit/render/ValueText.h"

#include "toolkit/core/Values.h"

namespace DuiLib::render {

int ParseInteger(std::u16string_view text, std::u16string_view* rest) {
    const IntResult result = ParseInt(text);
    if (rest != nullptr)
        *rest = text.substr(result.end);
    return result.value;
}

win32::RECT ParseRect(std::u16string_view text) { return DuiLib::ParseRect(text); }

win32::DWORD ParseColour(std::u16string_view text) {
    return DuiLib::ParseColour(text, LeadingBlanks::kSkipped);
}

} // namespace DuiLib::render
