// Fuzzes the value readers of the skin markup, the render engine's descriptor and language-text
// readers included, with the same UTF-8 text.
#include "toolkit/core/Values.h"
#include "toolkit/render/ImageDescriptor.h"
#include "toolkit/render/LanguageText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DuiLib::UiString text = DuiLib::Utf8ToUtf16(std::span(data, size));
    const DuiLib::IntResult number = DuiLib::ParseInt(text);
    if (number.end > text.size())
        __builtin_trap();
    (void)DuiLib::ParseRect(text);
    (void)DuiLib::ParseSize(text);
    (void)DuiLib::ParseColour(text, DuiLib::LeadingBlanks::kSkipped);
    (void)DuiLib::ParseAttributeList(text);
    (void)DuiLib::ParseImageDescriptor(text, DuiLib::DescriptorForm::kFirst);
    (void)DuiLib::ParseImageDescriptor(text, DuiLib::DescriptorForm::kSecond);
    static const DuiLib::UiString kNested = u"%{2}";
    (void)DuiLib::SubstituteLanguageTexts(text,
                                          [](int id) { return id % 2 == 0 ? &kNested : nullptr; });
    return 0;
}
