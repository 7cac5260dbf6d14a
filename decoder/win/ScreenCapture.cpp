// Capture of the Windows desktop: every monitor of the virtual screen, copied from the screen's
// device context into a 32-bit DIB section, in physical pixels at each monitor's scale.
#include "decoder/ScreenCapture.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace {

// Per-monitor awareness (v2), so that the virtual screen is measured and copied in physical
// pixels rather than scaled to the system's DPI; Windows 10 1703 has it, older systems have the
// system-wide form. Looked up, so that the program also starts where it is missing.
void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (setContext == nullptr || !setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SetProcessDPIAware();
}

struct ReleaseScreenDc {
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct DeleteDc {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using ScreenDc = std::unique_ptr<std::remove_pointer_t<HDC>, ReleaseScreenDc>;
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DeleteDc>;
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, DeleteGdiObject>;

} // namespace

Capture CaptureScreen() {
    BecomeDpiAware();
    // The virtual screen's origin is the top left of its leftmost and topmost monitors, which
    // may lie left of or above the primary one (negative coordinates).
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0)
        return {};
    const ScreenDc screen(GetDC(nullptr));
    if (screen == nullptr)
        return {};
    const MemoryDc memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const Bitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (memory == nullptr || bitmap == nullptr || bits == nullptr)
        return {};
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    // CAPTUREBLT takes layered windows too, as the user sees them.
    const bool copied = BitBlt(memory.get(), 0, 0, width, height, screen.get(), left, top,
                               SRCCOPY | CAPTUREBLT) != 0;
    GdiFlush();
    SelectObject(memory.get(), previous);
    if (!copied)
        return {};
    // Blue, green, red and a fourth byte that is not alpha (BitBlt leaves it 0).
    ScreenImage view;
    view.pixels = static_cast<const std::uint8_t*>(bits);
    view.width = width;
    view.height = height;
    view.stride = width * 4;
    view.layout = PixelLayout::Bgrx;
    return {CaptureOutcome::Captured, ToLum(view)};
}
