// The QR picture against its peers, in pairs measured in one run: MainWnd::BuildQrImage against
// libqrencode's encode alone, saving the picture (in the process, and `vellora --png` as a whole)
// against the qrencode program writing its PNG, `vellora --version` against `qrencode -V`, and
// copying the picture to the clipboard against one frame of a 60 Hz screen.
#include "Paired.h"
#include "Processes.h"

#include "app/ClipboardExport.h"
#include "app/MainWnd.h"
#include "app/ProgramEntry.h"
#include "app/QrImage.h"

#include "platform/core/Resources.h"
#include "platform/drivers/headless/Desktop.h"
#include "resources/EmbeddedResources.h"
#include "toolkit/markup/SkinFiles.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace win32;
using namespace win32::Gdiplus;

namespace {

namespace fs = std::filesystem;

constexpr UINT kNoticeMessage = 3014;

// Lower-case letters: version 1 and version 40 at level L in 8-bit mode.
const std::string kVersion1 = std::string(10, 'a');
const std::string kVersion40 = std::string(2953, 'a');

MainWnd& Window(HWND main) {
    return *dynamic_cast<MainWnd*>(
        reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(main, GWLP_USERDATA)));
}

void SetText(MainWnd& window, const std::string& text) {
    window.TextField()->SetText(std::u16string(text.begin(), text.end()));
}

// What the save command does once the dialog has answered.
bool SavePicture(HBITMAP picture, const std::u16string& path) {
    GpBitmap* wrapper = nullptr;
    if (GdipCreateBitmapFromHBITMAP(picture, nullptr, &wrapper) != Ok)
        return false;
    CLSID png{};
    const bool saved = GetPngEncoderClsid(&png) != -1 &&
                       GdipSaveImageToFile(AsImage(wrapper), path.c_str(), &png, nullptr) == Ok;
    GdipDisposeImage(AsImage(wrapper));
    return saved;
}

using bench::Run;

bool RunQrencode(const std::string& text, const std::string& path) {
    return Run({"qrencode", "-l", "L", "-s", "3", "-m", "0", "-o", path, text});
}

// The notices that copying posts are dropped, so that no notice window piles up.
void DropNotices(HWND main) {
    MSG msg{};
    while (PeekMessageW(&msg, main, kNoticeMessage, kNoticeMessage, PM_REMOVE))
        std::unique_ptr<char16_t[]>(reinterpret_cast<char16_t*>(msg.lParam)).reset();
}

// The pairs measured inside the running program, on its main window.
void TimeInProgram(HWND main, const std::string& oursPath, const std::string& peerPath) {
    MainWnd& window = Window(main);
    for (const auto& [text, name, goal] :
         {std::tuple{kVersion1, "BuildQrImage, version 1", 30.0},
          std::tuple{kVersion40, "BuildQrImage, version 40", 2.0}}) {
        SetText(window, text);
        const bench::PairTiming timing = bench::TimePair([&] { window.BuildQrImage(); },
                                                         [text = text] { EncodeQrSymbol(text); });
        bench::PrintRatio(name, "libqrencode encode", timing, goal);
    }

    // The version-40 picture stands from the last build.
    const std::u16string path(oursPath.begin(), oursPath.end());
    const bench::PairTiming save =
        bench::TimePair([&] { SavePicture(window.CurrentPicture(), path); },
                        [&] { RunQrencode(kVersion40, peerPath); });
    bench::PrintRatio("save version 40 to PNG (in process)", "qrencode -l L -s 3 -m 0 -o", save,
                      1.0);

    // The command, then the PNG that the clipboard serves to other programs.
    const bench::PairTiming copy = bench::TimePair(
        [&] {
            window.CopyPicture();
            host::ClipboardData(CF_BITMAP);
            DropNotices(main);
        },
        [] {});
    bench::PrintTime("copy picture, version 40, PNG ready", copy.ours, 1000.0 / 60);
}

// The whole command on the PATH against the whole peer: start, build, encode, write, exit; and
// its start alone.
void TimeWholeProgram(const std::string& oursPath, const std::string& peerPath) {
    const std::string exe = std::string(VELLORA_BINARY_DIR) + "/bin/vellora";
    if (!Run({exe, "--png", oursPath, kVersion40})) {
        std::printf("vellora --png did not run: %s\n", exe.c_str());
        return;
    }
    const bench::PairTiming whole = bench::TimePair(
        [&] {
            Run({exe, "--png", oursPath, kVersion40});
        },
        [&] { RunQrencode(kVersion40, peerPath); });
    bench::PrintRatio("vellora --png, version 40", "qrencode -l L -s 3 -m 0 -o", whole, 2.0);
    const bench::PairTiming start = bench::TimePair(
        [&] {
            Run({exe, "--version"});
        },
        [] {
            Run({"qrencode", "-V"});
        });
    bench::PrintRatio("vellora --version", "qrencode -V", start, 1.0);
}

} // namespace

int main() {
    DuiLib::ResetForTests();
    resources::ClearAll();
    RegisterEmbeddedResources();
    const fs::path folder =
        fs::temp_directory_path() / ("vellora-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string oursPath = (folder / "ours.png").string();
    const std::string peerPath = (folder / "peer.png").string();
    {
        headless::Desktop desk;
        desk.Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
        const HWND main = desk.FindWindow(u"MainWnd");
        if (!main) {
            std::fprintf(stderr, "the main window did not open\n");
            return 1;
        }
        desk.Run([&] { TimeInProgram(main, oursPath, peerPath); });
        desk.Close(main);
    }
    TimeWholeProgram(oursPath, peerPath);
    fs::remove_all(folder);
    resources::ClearAll();
    DuiLib::ResetForTests();
    return 0;
}
