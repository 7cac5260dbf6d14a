// A key typed into a field of 2,000 characters in the running program, with the repaint that
// shows it and the watch on the picture it starts, and the picture built once typing pauses:
// each against one frame of a 60 Hz screen.
#include "Paired.h"

#include "app/MainWnd.h"
#include "app/ProgramEntry.h"

#include "platform/core/Resources.h"
#include "platform/drivers/headless/Desktop.h"
#include "resources/EmbeddedResources.h"
#include "toolkit/markup/SkinFiles.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace win32;
using namespace std::chrono_literals;

namespace {

constexpr double kFrameMs = 16.7;
constexpr std::size_t kCharacters = 2000;

// Words and spaces, so that the field wraps them as prose; `word` repeats to the length.
std::u16string Prose(std::u16string_view word) {
    std::u16string text;
    while (text.size() < kCharacters)
        text += word;
    text.resize(kCharacters);
    return text;
}

MainWnd& Window(HWND main) {
    return *dynamic_cast<MainWnd*>(
        reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(main, GWLP_USERDATA)));
}

void Measure(headless::Desktop& desk, HWND main, const char* name, std::u16string_view text) {
    desk.Run([&] { Window(main).TextField()->SetText(text); });
    desk.Advance(300ms);
    bool add = true;
    std::vector<double> keys;
    for (int i = 0; i < 200; ++i) {
        keys.push_back(bench::MillisecondsPerCall(
            [&] {
                if (add)
                    desk.Type(u"x");
                else
                    desk.Type(u"\b");
            },
            1));
        add = !add;
    }
    std::string what = std::string("key with repaint, ") + name;
    bench::PrintTime(what.c_str(), bench::Median(keys), kFrameMs);

    std::vector<double> builds;
    for (int i = 0; i < 15; ++i) {
        desk.Type(add ? u"x" : u"y");
        add = !add;
        // The pause itself is not work: the clock stops just short of it, then crosses it.
        desk.Advance(std::chrono::milliseconds(MainWnd::kRebuildPauseMs - 1));
        builds.push_back(bench::MillisecondsPerCall([&] { desk.Advance(2ms); }, 1));
    }
    what = std::string("picture after the pause, ") + name;
    bench::PrintTime(what.c_str(), bench::Median(builds), kFrameMs);
}

} // namespace

int main() {
    DuiLib::ResetForTests();
    resources::ClearAll();
    RegisterEmbeddedResources();
    {
        headless::Desktop desk;
        desk.Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
        const HWND main = desk.FindWindow(u"MainWnd");
        if (!main) {
            std::fprintf(stderr, "the main window did not open\n");
            return 1;
        }
        Measure(desk, main, "2,000 letters and spaces", Prose(u"lorem ipsum "));
        Measure(desk, main, "2,000 CJK (over capacity)", Prose(u"二维码的文本，"));
        desk.Close(main);
    }
    resources::ClearAll();
    DuiLib::ResetForTests();
    return 0;
}
