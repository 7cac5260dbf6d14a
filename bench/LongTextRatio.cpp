// A megabyte in the rich-edit field: its paste, and a keystroke with the repaint that shows it,
// against the time a user notices (100 ms for the paste, one 60 Hz frame for the keystroke).
#include "Paired.h"

#include "toolkit/controls/RichEditUI.h"
#include "toolkit/paint/PaintManagerUI.h"

#include "platform/drivers/headless/Desktop.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace DuiLib;
using namespace win32;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr std::size_t kMegabyte = 1u << 20;

// Lines of mixed text as a pasted document has them; or one paragraph without a line break.
std::u16string SampleText(std::size_t length, bool lineBreaks) {
    const std::u16string_view pieces[] = {u"QR code text ", u"二维码内容 ",
                                          u"https://example.org/a?b=c ", u"😀 ", u"\r\n"};
    std::u16string text;
    for (std::size_t i = 0; text.size() < length; ++i)
        if (lineBreaks || i % std::size(pieces) != 4)
            text += pieces[i % std::size(pieces)];
    text.resize(length);
    return text;
}

// The field in a window of its own, as the main window holds it.
struct Fixture {
    Fixture() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"LongTextBench";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"LongTextBench", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                               kHeight, nullptr, nullptr, nullptr, nullptr);
        manager.Init(hwnd);
        auto owned = std::make_unique<CRichEditUI>();
        field = owned.get();
        manager.AttachDialog(std::move(owned));
        field->SetAttribute(u"vscrollbar", u"true");
        field->SetFocus();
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
