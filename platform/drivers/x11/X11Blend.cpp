// Layered windows where no compositor runs: the screen under them captured before they show,
// and their pixels blended over it, as a compositor would.
#include "platform/drivers/x11/X11Blend.h"
#include "platform/drivers/x11/X11Driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace win32::x11 {

// Makes translucent windows look right without a compositor. CaptureBackdrop reads the screen
// under a window, KeepCovered restores the part that the window itself hides, and BlendOver mixes
// the window's pixels with the stored backdrop into opaque ones. The area given to BlendOver
// indexes pixels and backdrop alike, so it is relative to the window's corner and must not start
// at negative coordinates.
std::vector<std::uint32_t> BlendOver(const PixelView& pixels, const RECT& area,
                                     const Backdrop& backdrop) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(std::max(width, 0)) *
                                   std::max(height, 0));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels.bits +
                                  static_cast<std::ptrdiff_t>(area.top + y) * pixels.stride +
                                  4 * static_cast<std::ptrdiff_t>(area.left);
        const int underY = area.top + y;
        for (int x = 0; x < width; ++x, src += 4) {
            const int underX = area.left + x;
            std::uint32_t under = 0;
            if (underX < backdrop.Width() && underY < backdrop.Height())
                under =
                    backdrop.pixels[static_cast<std::size_t>(underY) * backdrop.Width() + underX];
            // With alpha 255 nothing beneath shows through, so the pixel is copied without
            // blending.
            if (src[3] == 255) {
                out[static_cast<std::size_t>(y) * width + x] =
                    0xFF000000u | (src[2] << 16) | (src[1] << 8) | src[0];
                continue;
            }
            // Premultiplied "over": source + beneath x (1 - source alpha).
            const unsigned keep = 255u - src[3];
            // Adding 127 rounds the division to nearest. Source 64 with alpha 128 over 200: keep
            // is 127, (200 * 127 + 127) / 255 is 100, and the result is 164.
            const unsigned b = src[0] + ((under & 0xFF) * keep + 127) / 255;
            const unsigned g = src[1] + (((under >> 8) & 0xFF) * keep + 127) / 255;
            const unsigned r = src[2] + (((under >> 16) & 0xFF) * keep + 127) / 255;
            // Colour larger than its alpha can exceed 255, as 250 with alpha 100 over 255 gives
            // 405; uncapped, it would spill into the neighbouring channel.
            out[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | (std::min(r, 255u) << 16) |
                                                           (std::min(g, 255u) << 8) |
                                                           std::min(b, 255u);
        }
    }
    return out;
}

void KeepCovered(Backdrop& fresh, const Backdrop& old) {
    // Overlap of the two areas on the screen. If a window moves from columns 0-100 to 30-130,
    // columns 30-100 come from the old backdrop and 100-130 stay as captured.
    const LONG left = std::max(fresh.bounds.left, old.bounds.left);
    const LONG top = std::max(fresh.bounds.top, old.bounds.top);
    const LONG right = std::min(fresh.bounds.right, old.bounds.right);
    const LONG bottom = std::min(fresh.bounds.bottom, old.bounds.bottom);
    if (old.Empty() || fresh.Empty() || left >= right || top >= bottom)
        return;
    for (LONG y = top; y < bottom; ++y) {
        const auto* from = old.pixels.data() +
                           static_cast<std::size_t>(y - old.bounds.top) * old.Width() +
                           (left - old.bounds.left);
        auto* to = fresh.pixels.data() +
                   static_cast<std::size_t>(y - fresh.bounds.top) * fresh.Width() +
                   (left - fresh.bounds.left);
        std::copy(from, from + (right - left), to);
    }
}

// The screen at bounds as it is now; what lies off the screen is black.
void X11Driver::CaptureBackdrop(XWindow& window, const RECT& bounds) {
    Backdrop fresh;
    fresh.bounds = bounds;
    fresh.pixels.assign(static_cast<std::size_t>(std::max<LONG>(bounds.right - bounds.left, 0)) *
                            std::max<LONG>(bounds.bottom - bounds.top, 0),
                        0);
    const int screenWidth = DisplayWidth(m_display, m_screen);
    const int screenHeight = DisplayHeight(m_display, m_screen);
    const int left = std::max<int>(bounds.left, 0);
    const int top = std::max<int>(bounds.top, 0);
    const int right = std::min<int>(bounds.right, screenWidth);
    const int bottom = std::min<int>(bounds.bottom, screenHeight);
    if (left < right && top < bottom) {
        XImage* image = XGetImage(m_display, m_root, left, top, static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
        if (image != nullptr) {
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    fresh.pixels[static_cast<std::size_t>(y - bounds.top) * fresh.Width() +
                                 (x - bounds.left)] =
                        static_cast<std::uint32_t>(XGetPixel(image, x - left, y - top)) & 0xFFFFFFu;
            XDestroyImage(image);
        }
    }
    if (window.mapped)
        KeepCovered(fresh, window.backdrop);
    window.backdrop = std::move(fresh);
    OverlayOwnWindows(window, host::WindowsInZOrder());
}

// Where windows of ours lie beneath, the backdrop is their pixels as they are now: the screen
// cannot show what the blended window covers, and may not have repainted yet what a closing
// window left. zOrder: every window of ours, top first.
void X11Driver::OverlayOwnWindows(XWindow& blended, const std::vector<HWND>& zOrder) {
    Backdrop& backdrop = blended.backdrop;
    const auto self = std::find(zOrder.begin(), zOrder.end(), blended.hwnd);
    if (backdrop.Empty() || self == zOrder.end())
        return;
    for (auto it = zOrder.rbegin(); it.base() != self + 1; ++it) {
        const XWindow* window = Find(*it);
        if (window == nullptr || !window->mapped || window->mapPending || window->blended ||
            window->veiled || window->show == ShowState::Minimized)
            continue;
        const auto pixels = host::WindowPixels(window->hwnd);
        if (!pixels || pixels->bits == nullptr)
            continue;
        const RECT& at = window->bounds;
        const LONG left = std::max(backdrop.bounds.left, at.left);
        const LONG top = std::max(backdrop.bounds.top, at.top);
        const LONG right =
            std::min({backdrop.bounds.right, at.right, at.left + static_cast<LONG>(pixels->width)});
        const LONG bottom = std::min(
            {backdrop.bounds.bottom, at.bottom, at.top + static_cast<LONG>(pixels->height)});
        for (LONG y = top; y < bottom; ++y) {
            const std::uint8_t* from =
                pixels->bits + static_cast<std::ptrdiff_t>(y - at.top) * pixels->stride;
            std::uint32_t* to =
                backdrop.pixels.data() +
                static_cast<std::size_t>(y - backdrop.bounds.top) * backdrop.Width();
            for (LONG x = left; x < right; ++x) {
                const std::uint8_t* px = from + 4 * (x - at.left);
                to[x - backdrop.bounds.left] = (px[2] << 16) | (px[1] << 8) | px[0];
            }
        }
    }
}

// The screen beneath blended windows has changed; fromScreen: other programs' windows too, so
// the screen is read again around them. They are drawn again once the program is idle.
void X11Driver::MarkBackdropsStale(const RECT& changed, bool fromScreen) {
    for (auto& [id, window] : m_windows) {
        const RECT& b = window.bounds;
        if (!window.blended || !window.mapped || changed.left >= b.right ||
            changed.right <= b.left || changed.top >= b.bottom || changed.bottom <= b.top)
            continue;
        window.backdropStale = true;
        window.backdropFromScreen = window.backdropFromScreen || fromScreen;
    }
}

bool X11Driver::RefreshStaleBackdrops() {
    // A burst of notices stands in one place: the topmost few are what shows.
    constexpr int kMostRefreshed = 4;
    if (std::none_of(m_windows.begin(), m_windows.end(),
                     [](const auto& entry) { return entry.second.backdropStale; }))
        return false;
    const std::vector<HWND> zOrder = host::WindowsInZOrder();
    int refreshed = 0;
    for (HWND hwnd : zOrder) {
        XWindow* window = Find(hwnd);
        if (window == nullptr || !window->backdropStale)
            continue;
        const bool fromScreen = window->backdropFromScreen;
        window->backdropStale = false;
        window->backdropFromScreen = false;
        if (refreshed == kMostRefreshed || !window->mapped || window->mapPending || window->veiled)
            continue;
        ++refreshed;
        if (fromScreen)
            CaptureBackdrop(*window, window->bounds);
        else
            OverlayOwnWindows(*window, zOrder);
        if (auto pixels = host::WindowPixels(window->hwnd))
            PresentPixels(*window, *pixels, {0, 0, pixels->width, pixels->height});
    }
    for (auto& [id, window] : m_windows)
        window.backdropStale = window.backdropFromScreen = false;
    XFlush(m_display);
    return refreshed > 0;
}

} // namespace win32::x11
