// Fuzzes the markup reader with UTF-8 documents and walks every tree it accepts.
#include "toolkit/markup/Markup.h"

#include <cstddef>
#include <cstdint>

namespace {

void Walk(DuiLib::CMarkupNode node, std::size_t& seen) {
    // Iterative over siblings, recursive only into children a bounded number of times.
    for (; node && seen < 100000; node = node.GetSibling()) {
        ++seen;
        (void)node.GetName();
        for (int i = 0; i < node.GetAttributeCount(); ++i)
            (void)node.GetAttributeValue(node.GetAttributeName(i));
        (void)node.GetParent().GetName();
        if (node.HasChildren() && seen < 1000)
            Walk(node.GetChild(), seen);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DuiLib::CMarkup markup;
    if (markup.LoadFromBytes({data, size})) {
        std::size_t seen = 0;
        Walk(markup.GetRoot(), seen);
    } else if (markup.LastErrorMessage().empty() || markup.LastErrorLocation().size() > 49) {
        __builtin_trap();
    }
    return 0;
}
