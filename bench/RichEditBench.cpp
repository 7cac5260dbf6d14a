// Typing into and repainting a rich-edit field that holds 3,000 characters of mixed text.
#include "toolkit/controls/RichEditUI.h"
#include "toolkit/paint/PaintManagerUI.h"

#include "platform/drivers/headless/Desktop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace DuiLib;
using namespace win32;

constexpr int kWidth = 480;
constexpr int kHeight = 320;

std::u16string SampleText(std::size_t length) {
    const std::u16string_view pieces[] = {u"QR code text ", u"二维码内容 ",
                                          u"https://example.org/a?b=c ", u"😀 ", u"\r\n"};
    std::u16string text;
    for (std::size_t i = 0; text.size() < length; ++i)
        text += pieces[i % std::size(pieces)];
    text.resize(length);
    return text;
}

// The field in a window of its own, as the main window holds it.
struct Fixture {
    Fixture() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"RichEditBench";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"RichEditBench", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                               kHeight, nullptr, nullptr, nullptr, nullptr);
        manager.Init(hwnd);
        auto owned = std::make_unique<CRichEditUI>();
        field = owned.get();
        manager.AttachDialog(std::move(owned));
        field->SetText(SampleText(3000));
        dc = GetDC(hwnd);
    }
    ~Fixture() {
        ReleaseDC(hwnd, dc);
        DestroyWindow(hwnd);
    }
    void Type(char16_t unit) {
        TEventUI event{UiEvent::Char, field};
        event.key = unit;
        field->DoEvent(event);
    }
    void Paint() { field->DoPaint(dc, RECT{0, 0, kWidth, kHeight}); }

    headless::Desktop desk;
    HWND hwnd = nullptr;
    CPaintManagerUI manager;
    CRichEditUI* field = nullptr;
    HDC dc = nullptr;
};

// One typed character in the middle of the text and the repaint that shows it.
void BM_TypeAndRepaint(benchmark::State& state) {
    Fixture fixture;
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
    fixture.Paint();
    for (auto _ : state)
        fixture.Paint();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

} // namespace
