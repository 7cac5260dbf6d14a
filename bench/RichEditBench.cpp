// Typing into and repainting a rich-edit field that holds 3,000 characters of mixed text.
#include "RichEditFixture.h"

#include <benchmark/benchmark.h>

namespace {

using bench::Fixture;
using bench::SampleText;

// One typed character in the middle of the text and the repaint that shows it.
void BM_TypeAndRepaint(benchmark::State& state) {
    Fixture fixture;
    fixture.field->SetText(SampleText(3000));
    fixture.field->SetSel(1500, 1500);
    bool add = true;
    for (auto _ : state) {
        fixture.Type(add ? u'x' : u'\b');
        add = !add;
        fixture.Paint();
    }
}
BENCHMARK(BM_TypeAndRepaint)->Unit(benchmark::kMillisecond);

// A repaint alone, as after a caret move or a scroll.
void BM_Repaint(benchmark::State& state) {
    Fixture fixture;
    fixture.field->SetText(SampleText(3000));
    fixture.Paint();
    for (auto _ : state)
        fixture.Paint();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

} // namespace
