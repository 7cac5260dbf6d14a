// Direct writes into the pixels behind a DC, presented when the lock goes.
#include "platform/core/GdiObjects.h"
#include "platform/core/Pixels.h"

namespace win32::pixels {

DcPixelLock::DcPixelLock(HDC dc) {
    const gdi::Dc* found = gdi::FindDc(dc);
    const auto pixels = gdi::DcPixels(dc);
    if (found == nullptr || !pixels || pixels->bits == nullptr)
        return;
    m_window = found->window;
    m_pixels =
        PixelBits{pixels->bits, pixels->width, pixels->height, pixels->stride, pixels->scale};
}

DcPixelLock::~DcPixelLock() {
    if (m_window != nullptr && !IsRectEmpty(&m_changed))
        core::WindowPixelsChanged(m_window, m_changed);
}

void DcPixelLock::Changed(const RECT& area) {
    UnionRect(&m_changed, &m_changed, &area);
}

} // namespace win32::pixels
