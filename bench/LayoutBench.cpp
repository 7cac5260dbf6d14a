// The main window on the headless desktop: laying out its control tree, and laying it out and
// repainting the whole window, as a resize does.
#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintManagerUI.h"

#include "platform/drivers/headless/Desktop.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace win32;

// Times layout, and layout with repaint, on a real window built from the main window's markup.
// Each benchmark creates its own MainWindow before the timed loop, so loading the skin and
// building the controls are not measured. The password read from the build cache decides, together
// with the package file, where the skin comes from. The toolkit's resource settings are shared by
// the whole process, so they are reset before and after each window.
std::string PackagePassword() {
    std::ifstream cache(std::filesystem::path(VELLORA_BINARY_DIR) / "CMakeCache.txt");
    const std::string key = "VELLORA_SKIN_PASSWORD:STRING=";
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    return {};
}

// The main window's skin in a window of its own: from the built package when there is one (with
// its images), else from the skin folder.
class MainWindow {
public:
    // The order matters: the window must exist before the manager is bound to it, and the resource
    // source must be set before the builder looks up its markup.
    MainWindow() {
        DuiLib::ResetForTests();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &MainWindow::Procedure;
        wc.lpszClassName = u"LayoutBenchWindow";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, u"bench", WS_POPUP | WS_VISIBLE, 0, 0, 860,
                                 560, nullptr, nullptr, nullptr, nullptr);
        // Messages sent during creation arrive before this pointer is set and get default
        // handling.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_manager.Init(m_hwnd);

        std::ifstream file(std::filesystem::path(VELLORA_BINARY_DIR) / "resources" / "skin.zip",
                           std::ios::binary);
        m_package.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        const std::string password = PackagePassword();
        // The package needs both its bytes and a password; if either is empty, the source folder
        // is used.
        if (!m_package.empty() && !password.empty())
            DuiLib::SetResourceZip(m_package.data(), m_package.size(), password.c_str());
        else
            DuiLib::SetResourcePath(DuiLib::Utf8ToUtf16(VELLORA_SOURCE_DIR "/skin/Vellora/"));
        DuiLib::CDialogBuilder builder;
        m_manager.AttachDialog(builder.Create(
            DuiLib::CDialogBuilder::Source::Markup(u"QrcodeWnd.xml"), nullptr, &m_manager));
        // Handles a pending first paint here, outside the timed loop.
        UpdateWindow(m_hwnd);
    }
    ~MainWindow() {
        // Cleared first, so the messages of DestroyWindow go to the default procedure and not to
        // the manager.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
        DuiLib::ResetForTests();
    }

    // Must hold before Layout is called, which uses the root without a test.
    bool Valid() const { return m_manager.GetRoot() != nullptr; }
    void Layout() {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        m_manager.GetRoot()->SetPos(client);
    }
    void LayoutAndRepaint() {
        m_manager.NeedUpdate();
        // Sends a pending WM_PAINT straight to Procedure, so the painting happens inside the
        // measured call.
        UpdateWindow(m_hwnd);
    }

private:
    static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        LRESULT result = 0;
        if (self != nullptr && self->m_manager.MessageHandler(msg, wParam, lParam, result))
            return result;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    // Declared first, so the desktop exists before the constructor creates the window and is
    // destroyed after the other members.
    headless::Desktop m_desk;
    // The toolkit is given a pointer into these bytes. They are destroyed only after the manager,
    // which is declared later.
    std::vector<std::uint8_t> m_package;
    HWND m_hwnd = nullptr;
    DuiLib::CPaintManagerUI m_manager;
};

void BM_MainWindowLayout(benchmark::State& state) {
    MainWindow window;
    if (!window.Valid()) {
        state.SkipWithError("the main window's skin did not build");
        return;
    }
    // Only the placing of the control tree in the client rectangle is timed; this loop requests no
    // repaint.
    for (auto _ : state)
        window.Layout();
}
BENCHMARK(BM_MainWindowLayout)->Unit(benchmark::kMicrosecond);

void BM_MainWindowLayoutAndFullRepaint(benchmark::State& state) {
    MainWindow window;
    if (!window.Valid()) {
        state.SkipWithError("the main window's skin did not build");
        return;
    }
    for (auto _ : state)
        window.LayoutAndRepaint();
}
BENCHMARK(BM_MainWindowLayoutAndFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace
