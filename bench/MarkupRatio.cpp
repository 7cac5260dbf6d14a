// The markup reader against expat on the same 4 MiB skin document, measured in one run.
#include "Paired.h"

#include "toolkit/markup/Markup.h"

#include <expat.h>

#include <cstdint>
#include <span>
#include <string>

namespace {

// A skin-like document: nested layouts of controls with many attributes, Chinese texts.
std::string SkinDocument(std::size_t size) {
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Window size=\"860,560\" caption=\"0,0,0,36\" roundcorner=\"4,4\">\n";
    // The size is tested before a panel is added, so the result can end up to one panel over the
    // asked size, plus the closing tag. The counter keeps the names of one panel apart from those
    // of the next.
    for (int i = 0; document.size() < size; ++i) {
        const std::string n = std::to_string(i);
        document += "  <VerticalLayout name=\"panel_" + n +
                    "\" bkcolor=\"#FFF5F5F5\" padding=\"10,6,10,6\" childpadding=\"4\">\n"
                    "    <Label name=\"title_" +
                    n + "\" text=\"二维码工具 第" + n +
                    "项\" font=\"1\" textcolor=\"#FF333333\" height=\"24\"/>\n"
                    "    <RichEdit name=\"field_" +
                    n +
                    "\" multiline=\"true\" vscrollbar=\"true\" autovscroll=\"true\" "
                    "bkimage=\"file='com/edit.png' corner='4,4,4,4'\" inset=\"6,6,6,6\"/>\n"
                    "    <HorizontalLayout height=\"30\">\n"
                    "      <Button name=\"copy_" +
                    n +
                    "\" text=\"复制图片\" normalimage=\"file='com/btn.png' source='0,0,86,30'\" "
                    "hotimage=\"file='com/btn.png' source='0,30,86,60'\" tooltip=\"复制 &amp; "
                    "保存\"/>\n"
                    "      <Control/>\n"
                    "    </HorizontalLayout>\n"
                    "  </VerticalLayout>\n";
    }
    return document + "</Window>\n";
}

struct Counts {
    long elements = 0;
};

void XMLCALL StartElement(void* data, const XML_Char*, const XML_Char**) {
    ++static_cast<Counts*>(data)->elements;
}
void XMLCALL EndElement(void*, const XML_Char*) {}

bool ParseWithExpat(const std::string& document) {
    // A parser that has taken its final buffer needs a reset before another document, so each call
    // creates and frees its own, and both steps count in the timed cost.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    Counts counts;
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, StartElement, EndElement);
    // The closing 1 marks this buffer as the last, so that expat also reports a document that ends
    // too early.
    const bool ok =
        XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok && counts.elements > 0;
}

} // namespace

int main() {
    const std::string document = SkinDocument(4u << 20);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(document.data()), document.size());
    DuiLib::CMarkup markup;
    // Both readers must succeed once before the timing, because the timed calls drop their results
    // and a reader that gave up early would pass for a fast one.
    if (!markup.LoadFromBytes(bytes) || !ParseWithExpat(document)) {
        std::fprintf(stderr, "the document does not parse\n");
        return 1;
    }
    const bench::PairTiming timing =
        bench::TimePair([&] { markup.LoadFromBytes(bytes); }, [&] { ParseWithExpat(document); });
    // With 4 ms for CMarkup and 10 ms for expat the ratio is 0.40 and meets the goal; 5 ms against
    // 10 ms gives 0.50 and prints MISSED. A miss leaves the exit status at 0.
    bench::PrintRatio("4 MiB skin document, CMarkup::LoadFromBytes", "expat XML_Parse", timing,
                      0.4);
    return 0;
}
