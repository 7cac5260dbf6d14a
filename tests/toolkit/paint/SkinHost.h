// A window on the headless desktop whose paint manager holds a control tree built from markup:
// for pixel checks of what the controls paint and for driving them like a user.
#pragma once

#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/window/NotifyUI.h"

#include "platform/drivers/headless/Desktop.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace DuiLib::testing {

// The notifications a window sends, as "type:sender".
class NotifyLog : public INotifyUI {
public:
    void ReceiveNotification(TNotifyUI& msg) override {
        entries.push_back(Utf16ToUtf8(msg.type) + ":" +
                          (msg.sender != nullptr ? Utf16ToUtf8(msg.sender->GetName()) : "-"));
        params.push_back(msg.wParam);
    }
    // Only the entries of these types.
    std::vector<std::string> Of(std::initializer_list<std::string_view> types) const {
        std::vector<std::string> kept;
        for (const std::string& entry : entries)
            for (std::string_view type : types)
                if (entry.compare(0, entry.find(':'), type) == 0)
                    kept.push_back(entry);
        return kept;
    }
    std::vector<std::string> entries;
    std::vector<win32::WPARAM> params;
};

class SkinHost {
public:
    static constexpr win32::POINT kOrigin{100, 50};

    // markup: a "Window" document; the window is width x height at kOrigin.
    SkinHost(std::u16string_view markup, int width, int height) {
        ResetForTests();
        CPaintManagerUI::RemoveAllSharedStyles();
        CPaintManagerUI::RemoveAllSharedFonts();
        CPaintManagerUI::RemoveAllSharedImages();
        CPaintManagerUI::RemoveAllMultiLanguageStrings();
        win32::WNDCLASSW wc{};
        wc.lpfnWndProc = &SkinHost::Procedure;
        wc.lpszClassName = u"SkinHostWindow";
        wc.hCursor = win32::LoadCursorW(nullptr, win32::IDC_ARROW);
        win32::RegisterClassW(&wc);
        hwnd = win32::CreateWindowExW(0, wc.lpszClassName, u"host",
                                      win32::WS_POPUP | win32::WS_VISIBLE, kOrigin.x, kOrigin.y,
                                      width, height, nullptr, nullptr, nullptr, nullptr);
        win32::SetWindowLongPtrW(hwnd, win32::GWLP_USERDATA,
                                 reinterpret_cast<win32::LONG_PTR>(this));
        manager.Init(hwnd);
        manager.AddNotifier(&log);
        if (!markup.empty())
            Load(markup);
    }
    ~SkinHost() {
        win32::SetWindowLongPtrW(hwnd, win32::GWLP_USERDATA, 0);
        win32::DestroyWindow(hwnd);
        ResetForTests();
    }

    bool Load(std::u16string_view markup) {
        CDialogBuilder builder;
        return manager.AttachDialog(
            builder.Create(CDialogBuilder::Source::Markup(markup), nullptr, &manager));
    }

    // Paints what is invalid and gives the window's pixels.
    const win32::headless::Frame& Paint() {
        win32::UpdateWindow(hwnd);
        frame = desk.Frame(hwnd);
        return frame;
    }
    const win32::headless::Frame& Repaint() {
        win32::InvalidateRect(hwnd, nullptr, FALSE);
        return Paint();
    }

    CControlUI* Find(std::u16string_view name) const { return manager.FindControl(name); }
    win32::RECT Rect(std::u16string_view name) const {
        const CControlUI* control = Find(name);
        return control != nullptr ? control->GetPos() : win32::RECT{};
    }
    // A client point as the screen sees it.
    static win32::POINT Screen(win32::POINT client) {
        return win32::POINT{client.x + kOrigin.x, client.y + kOrigin.y};
    }
    win32::POINT Centre(std::u16string_view name) const {
        const win32::RECT r = Rect(name);
        return win32::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void MoveTo(win32::POINT client) { desk.MoveMouse(Screen(client)); }
    void Click(win32::POINT client) { desk.Click(Screen(client)); }
    void Click(std::u16string_view name) { Click(Centre(name)); }

    // The pixel of the last frame as 0xRRGGBB, dropping alpha (the frames here are opaque).
    std::uint32_t Rgb(int x, int y) const { return frame.Pixel(x, y) & 0xFFFFFFu; }
    // Pixels in r whose colour is not rgb.
    int CountNot(std::uint32_t rgb, const win32::RECT& r) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += Rgb(x, y) != rgb ? 1 : 0;
        return count;
    }

    // Pixels in r of about the hue of rgb on a white background: anti-aliased text keeps the
    // channels that rgb lacks well below the ones it has.
    int CountLike(std::uint32_t rgb, const win32::RECT& r) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t pixel = Rgb(x, y);
                bool like = pixel != 0xFFFFFFu;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int want = static_cast<int>((rgb >> shift) & 0xFF);
                    const int have = static_cast<int>((pixel >> shift) & 0xFF);
                    like = like && (want >= 0x80 ? have >= 0xA0 : have <= 0x90);
                }
                count += like ? 1 : 0;
            }
        }
        return count;
    }

    win32::headless::Desktop desk;
    CPaintManagerUI manager;
    NotifyLog log;
    win32::HWND hwnd = nullptr;
    win32::headless::Frame frame;

private:
    static win32::LRESULT Procedure(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam,
                                    win32::LPARAM lParam) {
        auto* self =
            reinterpret_cast<SkinHost*>(win32::GetWindowLongPtrW(hwnd, win32::GWLP_USERDATA));
        win32::LRESULT result = 0;
        if (self != nullptr && self->manager.MessageHandler(msg, wParam, lParam, result))
            return result;
        return win32::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

// A folder of skin files for one test, removed with it.
class SkinFolder {
public:
    SkinFolder() {
        m_path = std::filesystem::temp_directory_path() /
                 ("vellora-skin-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(m_path);
    }
    ~SkinFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A width x height PNG filled with one straight-alpha colour 0xAARRGGBB.
    void AddImage(const std::string& name, int width, int height, std::uint32_t argb) {
        const std::uint32_t alpha = argb >> 24;
        const auto premultiply = [alpha](std::uint32_t c) { return c * alpha / 255; };
        std::vector<std::uint8_t> bgra;
        for (int i = 0; i < width * height; ++i) {
            bgra.push_back(static_cast<std::uint8_t>(premultiply(argb & 0xFF)));
            bgra.push_back(static_cast<std::uint8_t>(premultiply((argb >> 8) & 0xFF)));
            bgra.push_back(static_cast<std::uint8_t>(premultiply((argb >> 16) & 0xFF)));
            bgra.push_back(static_cast<std::uint8_t>(alpha));
        }
        std::filesystem::create_directories((m_path / name).parent_path());
        win32::headless::Frame(width, height, std::move(bgra)).SavePng((m_path / name).string());
    }
    // Makes the folder the skin folder (after the host reset the toolkit).
    void Use() const { SetResourcePath(Utf8ToUtf16(m_path.string() + "/")); }

private:
    std::filesystem::path m_path;
};

} // namespace DuiLib::testing
