// A megabyte in the rich-edit field: its paste, and a keystroke with the repaint that shows it,
// against the time a user notices (100 ms for the paste, one 60 Hz frame for the keystroke).
#include "Paired.h"
#include "RichEditFixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::Fixture;
using bench::SampleText;

constexpr std::size_t kMegabyte = 1u << 20;

void Measure(const char* name, bool lineBreaks) {
    Fixture fixture;
    const std::u16string text = SampleText(kMegabyte, lineBreaks);
    fixture.field->SetText(text);
    fixture.field->SetSel(0, -1);
    fixture.field->Copy();

    std::vector<double> pastes;
    for (int round = 0; round < 5; ++round)
        pastes.push_back(bench::MillisecondsPerCall(
            [&] {
                fixture.field->SetText(u"");
                fixture.field->Paste();
                fixture.Paint();
            },
            1));
    const double paste = bench::Median(pastes);
    std::string what = std::string("paste of 1 MiB with repaint, ") + name;
    bench::PrintTime(what.c_str(), paste, 100);

    for (const auto& [where, at] : {std::pair{"at the end", -1L}, std::pair{"in the middle", 0L}}) {
        const long caret =
            at < 0 ? static_cast<long>(text.size()) : static_cast<long>(text.size() / 2);
        fixture.field->SetSel(caret, caret);
        fixture.Paint();
        bool add = true;
        const double keystroke = bench::MillisecondsPerCall(
            [&] {
                fixture.Type(add ? u'x' : u'\b');
                add = !add;
                fixture.Paint();
            },
            200);
        what = std::string("keystroke with repaint ") + where + ", " + name;
        bench::PrintTime(what.c_str(), keystroke, 16.7);
    }
}

} // namespace

int main() {
    Measure("lines", true);
    Measure("one paragraph", false);
    return 0;
}
