// Painting: update regions, the paint cycle, window pixels and layered windows.
#include "platform/core/GdiInternal.h"
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <cstring>

namespace win32 {
namespace core {
namespace {

// Tracks what each window still has to paint and holds the pixels that painting fills.
// Invalidation grows a single box per window; WindowToPaint finds a window with such a box,
// BeginPaint takes the box and clears it, and EndPaint presents that area through
// WindowPixelsChanged. UpdateLayeredWindow bypasses this cycle by copying a source DC's pixels
// into the window's buffer and presenting them. Boxes are in client units, while the buffer is
// pixelScale times as large in each direction.
void AddToUpdate(Window& w, const RECT& area, bool erase) {
    RECT clipped;
    const RECT client{0, 0, Width(w.client), Height(w.client)};
    if (!Intersect(clipped, area, client))
        return;
    // One box has to hold everything, so 0,0,10,10 joined with 90,90,100,100 becomes 0,0,100,100
    // and the space between is repainted too.
    if (w.update)
        w.update = RECT{
            std::min(w.update->left, clipped.left), std::min(w.update->top, clipped.top),
            std::max(w.update->right, clipped.right), std::max(w.update->bottom, clipped.bottom)};
    else
        w.update = clipped;
    // Once asked for, erasing stays pending even if later invalidations do not want it.
    w.erasePending = w.erasePending || erase;
}

void Present(const Window& w, const RECT& area) {
    // Child windows stop here, and so do windows without pixels.
    if (!IsTopLevel(w) || w.pixelWidth == 0 || w.pixelHeight == 0)
        return;
    // Client units become buffer pixels: at scale 2 a span of 10 to 20 turns into 20 to 40.
    const int s = w.pixelScale;
    const RECT device{area.left * s, area.top * s, area.right * s, area.bottom * s};
    RECT clipped;
    if (!Intersect(clipped, device, RECT{0, 0, w.pixelWidth, w.pixelHeight}))
        return;
    D().Present(w.handle, PixelView{w.pixels.data(), w.pixelWidth, w.pixelHeight, w.pixelWidth * 4},
                clipped);
}

} // namespace

void ResizePixels(Window& w) {
    const int scale = std::max(D().Scale(), 1);
    const int width = Width(w.client) * scale;
    const int height = Height(w.client) * scale;
    // The scale is compared as well, because 200 units at scale 1 and 100 units at scale 2 need
    // the same number of pixels, yet pixelScale must change.
    if (width == w.pixelWidth && height == w.pixelHeight && scale == w.pixelScale)
        return;
    // New area is white, as a fresh window would show before it paints.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0xFF);
    const int keepWidth = std::min(width, w.pixelWidth);
    // A window without width or height keeps no pixels, and there is nothing to copy into.
    const int keepHeight = keepWidth > 0 ? std::min(height, w.pixelHeight) : 0;
    // Old and new rows may differ in length, so each row is copied to its own offset. The top left
    // part is kept pixel for pixel and is not rescaled when the scale changes.
    for (int y = 0; y < keepHeight; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width * 4,
                    w.pixels.data() + static_cast<std::size_t>(y) * w.pixelWidth * 4,
                    static_cast<std::size_t>(keepWidth) * 4);
    // The old buffer is freed here, so a PixelBuffer taken from WindowPixels before this must not
    // be used afterwards.
    w.pixels = std::move(pixels);
    w.pixelWidth = width;
    w.pixelHeight = height;
    w.pixelScale = scale;
}

void InvalidateClient(Window& w) {
    AddToUpdate(w, RECT{0, 0, Width(w.client), Height(w.client)}, true);
}

std::optional<HWND> WindowToPaint(HWND filter) {
    State& s = S();
    // Mostly nothing waits to be painted, and one look at every window says so; the walk in
    // z-order below visits the children of every window.
    if (std::none_of(s.slots.begin(), s.slots.end(),
                     [](const std::unique_ptr<Window>& w) { return w && w->update; }))
        return std::nullopt;
    for (HWND top : s.zOrder) {
        std::vector<HWND> pending{top};
        // A parent is looked at before its children, and a window that is not shown is skipped
        // together with everything below it.
        while (!pending.empty()) {
            const HWND hwnd = pending.back();
            pending.pop_back();
            const Window* w = FindQuiet(hwnd);
            if (w == nullptr || !IsShownOnScreen(*w))
                continue;
            if (w->update && (filter == nullptr || IsDescendant(filter, hwnd)))
                return hwnd;
            for (HWND child : ChildrenOf(hwnd))
                pending.push_back(child);
        }
    }
    return std::nullopt;
}

// Gives a view into the window's own buffer, not a copy; it lasts only until ResizePixels replaces
// the buffer or the window goes away.
std::optional<gdi::PixelBuffer> WindowPixels(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return std::nullopt;
    return gdi::PixelBuffer{w->pixels.data(), w->pixelWidth, w->pixelHeight, w->pixelWidth * 4,
                            w->pixelScale};
}

void WindowPixelsChanged(HWND hwnd, const RECT& clientArea) {
    if (const Window* w = FindQuiet(hwnd))
        Present(*w, clientArea);
}

} // namespace core

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    using namespace core;
    if (hwnd == nullptr) {
        // Without a handle every window is invalidated in full and marked for erasing, whatever
        // the other arguments say.
        for (const auto& slot : S().slots)
            if (slot)
                InvalidateClient(*slot);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    if (rect == nullptr)
        AddToUpdate(*w, RECT{0, 0, Width(w->client), Height(w->client)}, erase != FALSE);
    else
        AddToUpdate(*w, *rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    if (!w->update)
        return TRUE;
    if (rect == nullptr) {
        w->update.reset();
        w->erasePending = false;
        return TRUE;
    }
    // The update area is a box: take away what the rectangle covers of it edge to edge.
    RECT box = *w->update;
    const RECT& r = *rect;
    const bool coversColumns = r.left <= box.left && r.right >= box.right;
    const bool coversRows = r.top <= box.top && r.bottom >= box.bottom;
    if (coversColumns && coversRows) {
        w->update.reset();
        w->erasePending = false;
        return TRUE;
    }
    // The box shrinks only if what remains is still one rectangle. From 0,0,100,100, validating
    // 0,0,100,30 leaves 0,30,100,100. Validating 0,40,100,60 or 0,0,50,50 changes nothing, as the
    // rest would not fit a box.
    if (coversColumns) {
        if (r.top <= box.top && r.bottom > box.top)
            box.top = r.bottom;
        else if (r.bottom >= box.bottom && r.top < box.bottom)
            box.bottom = r.top;
    } else if (coversRows) {
        if (r.left <= box.left && r.right > box.left)
            box.left = r.right;
        else if (r.right >= box.right && r.left < box.right)
            box.right = r.left;
    }
    if (IsEmpty(box))
        w->update.reset();
    else
        w->update = box;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    const core::Window* w = core::Find(hwnd);
    if (w == nullptr)
        return FALSE;
    // Only reads the box; unlike BeginPaint, this leaves the window still waiting to be painted.
    if (rect != nullptr)
        *rect = w->update.value_or(RECT{0, 0, 0, 0});
    return w->update ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    using namespace core;
    const Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    // Paints at once instead of leaving the window for WindowToPaint. With nothing to paint, or
    // while not shown, the call still succeeds.
    if (w->update && IsShownOnScreen(*w))
        CallProc(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr || paint == nullptr)
        return nullptr;
    *paint = PAINTSTRUCT{};
    paint->rcPaint = w->update.value_or(RECT{0, 0, 0, 0});
    const bool erase = w->erasePending;
    // Cleared before the erase handler and the painter run, so whatever they invalidate is kept
    // for the next cycle instead of being wiped at the end of this one.
    w->update.reset();
    w->erasePending = false;
    paint->hdc = gdi::CreateWindowDC(hwnd);
    paint->fErase = TRUE;
    if (erase && paint->hdc != nullptr)
        paint->fErase =
            CallProc(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr || paint->hdc == nullptr)
        return FALSE;
    // The DC is deleted even if the window was destroyed while painting; only presenting needs the
    // window.
    gdi::DeleteWindowDC(paint->hdc);
    // Painters may write the DC's pixels directly, so the painted area is presented as a whole.
    if (core::Find(hwnd) != nullptr && !IsRectEmpty(&paint->rcPaint))
        core::WindowPixelsChanged(hwnd, paint->rcPaint);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (hwnd == nullptr)
        return CreateCompatibleDC(nullptr); // the screen: a memory DC will do
    if (core::Find(hwnd) == nullptr)
        return nullptr;
    return gdi::CreateWindowDC(hwnd);
}

int ReleaseDC(HWND, HDC dc) {
    if (dc == nullptr)
        return 0;
    // GetDC gives a memory DC for the screen and a window DC otherwise, and each kind has its own
    // way of being deleted.
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(dc)) == OBJ_MEMDC)
        return DeleteDC(dc);
    gdi::DeleteWindowDC(dc);
    return 1;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT* dstPoint, const SIZE* size, HDC srcDc,
                         const POINT* srcPoint, COLORREF, const BLENDFUNCTION* blend, DWORD flags) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    if ((w->exStyle & WS_EX_LAYERED) == 0 || (size != nullptr && (size->cx < 0 || size->cy < 0))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Moving and sizing come before the copy, whose loops run over the buffer's dimensions as they
    // are afterwards. A missing point or size sets its flag, so the zeros passed in its place are
    // ignored.
    if (dstPoint != nullptr || size != nullptr) {
        UINT posFlags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (dstPoint == nullptr)
            posFlags |= SWP_NOMOVE;
        if (size == nullptr)
            posFlags |= SWP_NOSIZE;
        SetPos(hwnd, nullptr, dstPoint ? dstPoint->x : 0, dstPoint ? dstPoint->y : 0,
               size ? size->cx : 0, size ? size->cy : 0, posFlags);
        // Looked up again because the window may be gone after SetPos, which would leave the old
        // pointer dangling.
        if ((w = FindQuiet(hwnd)) == nullptr)
            return FALSE;
    }
    if (srcDc != nullptr) {
        const auto source = gdi::DcPixels(srcDc);
        if (!source) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        const POINT from = srcPoint != nullptr ? *srcPoint : POINT{0, 0};
        // Both in units: a pixel here takes the source's pixel at the same place.
        const int scale = w->pixelScale;
        const int sourceScale = source->scale;
        for (int y = 0; y < w->pixelHeight; ++y) {
            std::uint8_t* row = w->pixels.data() + static_cast<std::size_t>(y) * w->pixelWidth * 4;
            for (int x = 0; x < w->pixelWidth; ++x) {
                // With a window scale of 2 and a source scale of 1, columns 0 and 1 both take
                // source column 0 and columns 2 and 3 take column 1. The starting point is in
                // units, so it is multiplied by the source's scale.
                const int sx = from.x * sourceScale + x * sourceScale / scale;
                const int sy = from.y * sourceScale + y * sourceScale / scale;
                std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
                if (sx < 0 || sy < 0 || sx >= source->width || sy >= source->height) {
                    // Pixels beyond the source are zeroed, so no earlier content shows there.
                    std::memset(px, 0, 4);
                    continue;
                }
                std::memcpy(
                    px, source->bits + static_cast<std::size_t>(sy) * source->stride + sx * 4, 4);
            }
        }
    }
    // ULW_OPAQUE wins when both flags are given.
    w->layered = (flags & ULW_ALPHA) != 0 && (flags & ULW_OPAQUE) == 0;
    // Without a blend function the window counts as fully opaque.
    w->opacity = blend != nullptr ? blend->SourceConstantAlpha : 255;
    NotifyChanged(hwnd, kChangeAlpha);
    WindowPixelsChanged(hwnd, RECT{0, 0, Width(w->client), Height(w->client)});
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF, BYTE alpha, DWORD flags) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    if ((w->exStyle & WS_EX_LAYERED) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without LWA_ALPHA the opacity stays as it was, though the change is still announced.
    if ((flags & LWA_ALPHA) != 0)
        w->opacity = alpha;
    NotifyChanged(hwnd, kChangeAlpha);
    return TRUE;
}

} // namespace win32
