// Layered windows where no compositor runs: the screen under them captured before they show,
// and their pixels blended over it, as a compositor would.
#include "platform/drivers/x11/X11Blend.h"
#include "platform/drivers/x11/X11Driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace win32::x11 {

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
            if (src[3] == 255) {
                out[static_cast<std::size_t>(y) * width + x] =
                    0xFF000000u | (src[2] << 16) | (src[1] << 8) | src[0];
                continue;
            }
            // Premultiplied "over": source + beneath x (1 - source alpha).
            const unsigned keep = 255u - src[3];
            const unsigned b = src[0] + ((under & 0xFF) * keep + 127) / 255;
            const unsigned g = src[1] + (((under >> 8) & 0xFF) * keep + 127) / 255;
            const unsigned r = src[2] + (((under >> 16) & 0xFF) * keep + 127) / 255;
            out[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | (std::min(r, 255u) << 16) |
                                                           (std::min(g, 255u) << 8) |
                                                           std::min(b, 255u);
        }
    }
    return out;
}

void KeepCovered(Backdrop& fresh, const Backdrop& old) {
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
    OverlayOwnWindows(window);
}

// Where windows of ours lie beneath, the backdrop is their pixels as they are now: the screen
// cannot show what the blended window covers, and may not have repainted yet what a closing
// window left.
void X11Driver::OverlayOwnWindows(XWindow& blended) {
    Backdrop& backdrop = blended.backdrop;
    if (backdrop.Empty())
        return;
    std::vector<XWindow*> beneath; // top first
    bool below = false;
    for (HWND hwnd : host::WindowsInZOrder()) {
        if (hwnd == blended.hwnd) {
            below = true;
            continue;
        }
        XWindow* window = Find(hwnd);
        if (below && window != nullptr && window->mapped && !window->mapPending &&
            !window->blended && !window->veiled && window->show != ShowState::Minimized)
            beneath.push_back(window);
    }
    for (auto it = beneath.rbegin(); it != beneath.rend(); ++it) {
        const XWindow& window = **it;
        const auto pixels = host::WindowPixels(window.hwnd);
        if (!pixels || pixels->bits == nullptr)
            continue;
        const LONG left = std::max(backdrop.bounds.left, window.bounds.left);
        const LONG top = std::max(backdrop.bounds.top, window.bounds.top);
        const LONG right = std::min({backdrop.bounds.right, window.bounds.right,
                                     window.bounds.left + static_cast<LONG>(pixels->width)});
        const LONG bottom = std::min({backdrop.bounds.bottom, window.bounds.bottom,
                                      window.bounds.top + static_cast<LONG>(pixels->height)});
        for (LONG y = top; y < bottom; ++y) {
            const std::uint8_t* from =
                pixels->bits + static_cast<std::ptrdiff_t>(y - window.bounds.top) * pixels->stride;
            std::uint32_t* to =
                backdrop.pixels.data() +
                static_cast<std::size_t>(y - backdrop.bounds.top) * backdrop.Width();
            for (LONG x = left; x < right; ++x) {
                const std::uint8_t* px = from + 4 * (x - window.bounds.left);
                to[x - backdrop.bounds.left] = (px[2] << 16) | (px[1] << 8) | px[0];
            }
        }
    }
}

// The screen beneath blended windows has changed: each is drawn again over what is there now.
// fromScreen: other programs' windows changed too, so the screen is read again around them.
void X11Driver::RefreshBackdrops(const RECT& changed, bool fromScreen) {
    for (auto& [id, window] : m_windows) {
        if (!window.blended || !window.mapped || window.mapPending || window.veiled)
            continue;
        const RECT& b = window.bounds;
        if (changed.left >= b.right || changed.right <= b.left || changed.top >= b.bottom ||
            changed.bottom <= b.top)
            continue;
        if (fromScreen)
            CaptureBackdrop(window, b);
        else
            OverlayOwnWindows(window);
        if (auto pixels = host::WindowPixels(window.hwnd))
            PresentPixels(window, *pixels, {0, 0, pixels->width, pixels->height});
    }
}

} // namespace win32::x11
