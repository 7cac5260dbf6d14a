// The rich-edit field in a window of its own for the benchmarks, and the text they type into.
#pragma once

#include "toolkit/controls/RichEditUI.h"
#include "toolkit/paint/PaintManagerUI.h"

#include "platform/drivers/headless/Desktop.h"

#include <memory>
#include <string>

namespace bench {

using namespace DuiLib;
using namespace win32;

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// Lines of mixed text as a pasted document has them; or one paragraph without a line break.
inline std::u16string SampleText(std::size_t length, bool lineBreaks = true) {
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
        wc.lpszClassName = u"RichEditBench";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"RichEditBench", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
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

} // namespace bench
