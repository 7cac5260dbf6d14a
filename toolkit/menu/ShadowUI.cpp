// The drop shadow of a window drawn from a skin image: a layered window of its own, larger than
// the window by the shadow corner on each side and kept just below it.
#include "toolkit/menu/ShadowUI.h"

#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/ImageCache.h"
#include "toolkit/render/RenderTarget.h"

#include "platform/core/Pixels.h"

namespace DuiLib {

using namespace win32;

namespace {

// The view covers a whole literal, so data() ends in a null and can be passed to the window calls
// as it is.
constexpr std::u16string_view kClassName = u"DuiShadowWnd";

// Registering a name twice fails, so the class is looked up first; the second and later shadows
// return true from there.
bool RegisterShadowClass() {
    WNDCLASSW existing{};
    if (GetClassInfoW(CPaintManagerUI::GetInstance(), kClassName.data(), &existing))
        return true;
    WNDCLASSW wc{};
    // The default procedure is enough, as Follow supplies the pixels through UpdateLayeredWindow
    // and there is no WM_PAINT to answer.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.lpszClassName = kClassName.data();
    return RegisterClassW(&wc) != 0;
}

} // namespace

CShadowUI::~CShadowUI() {
    Destroy();
}

// All checks run before the members are set, so a failed call leaves them null and Follow does
// nothing. The manager is kept by address and must outlive the shadow, unless Destroy comes first.
bool CShadowUI::Create(HWND target, CPaintManagerUI& manager) {
    Destroy();
    const ShadowSettings& shadow = manager.GetShadow();
    if (!shadow.show || shadow.image.empty() || !IsWindow(target))
        return false;
    if (manager.GetImageEx(shadow.image) == nullptr || !RegisterShadowClass())
        return false;
    // Owned by the target's owner, so that it can stay below the target; it takes no input.
    m_hwnd = CreateWindowExW(
        WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST,
        kClassName.data(), u"", WS_POPUP, 0, 0, 0, 0, GetWindow(target, GW_OWNER), nullptr,
        CPaintManagerUI::GetInstance(), nullptr);
    if (m_hwnd == nullptr)
        return false;
    m_target = target;
    m_manager = &manager;
    Follow();
    return true;
}

void CShadowUI::Follow() {
    if (m_hwnd == nullptr || m_manager == nullptr || !IsWindow(m_target))
        return;
    const ShadowSettings& shadow = m_manager->GetShadow();
    RECT window{};
    GetWindowRect(m_target, &window);
    const RECT& c = shadow.corner;
    // With a target 300 by 200 at (100, 50) and corners of 10, the shadow is 320 by 220 at (90,
    // 40).
    const POINT at{window.left - c.left, window.top - c.top};
    const SIZE size{window.right - window.left + c.left + c.right,
                    window.bottom - window.top + c.top + c.bottom};
    // Hiding is not final: the next Follow with a visible target shows the shadow again through
    // SWP_SHOWWINDOW.
    if (size.cx <= 0 || size.cy <= 0 || !IsWindowVisible(m_target)) {
        ShowWindow(m_hwnd, SW_HIDE);
        return;
    }
    const CachedImage* image = m_manager->GetImageEx(shadow.image);
    if (image == nullptr)
        return;
    const auto made = pixels::CreateBitmap(size.cx, size.cy);
    if (!made)
        return;
    const HBITMAP bitmap = made->bitmap;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP old = SelectObject(dc, bitmap);
    {
        // Rows are 4 bytes a pixel, so a width of 320 gives a stride of 1280.
        RenderTarget target(made->bits, size.cx, size.cy, size.cx * 4);
        ImageDescriptor descriptor;
        descriptor.name = shadow.image;
        descriptor.corner = c;
        descriptor.hole = true;
        target.DrawImage(ViewOf(*image), descriptor, RECT{0, 0, size.cx, size.cy});
    }
    const POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(m_hwnd, nullptr, &at, &size, dc, &origin, 0, &blend, ULW_ALPHA);
    // A bitmap cannot be deleted while a device context holds it, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    // Passing the target as the window to insert after puts the shadow directly below it.
    SetWindowPos(m_hwnd, m_target, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CShadowUI::Destroy() {
    // The system destroys an owned window with its owner, so the handle may already be dead here.
    if (m_hwnd != nullptr && IsWindow(m_hwnd))
        DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    m_target = nullptr;
    m_manager = nullptr;
}

} // namespace DuiLib
