// The render target over the pixels a DC draws into, shared by the nested paints of a tree.
#pragma once

#include "toolkit/render/RenderTarget.h"

#include "platform/core/Pixels.h"
#include "platform/win32.h"

#include <memory>

namespace DuiLib {

// The first PaintTarget of a DC makes the render target and keeps it for the DC while it lives;
// later ones for the same DC (the children's paints) use that one.
class PaintTarget {
public:
    explicit PaintTarget(win32::HDC dc);
    ~PaintTarget();
    PaintTarget(const PaintTarget&) = delete;
    PaintTarget& operator=(const PaintTarget&) = delete;

    // Null when the DC has no pixels to draw into.
    RenderTarget* Get() const { return m_target; }

private:
    RenderTarget* m_target = nullptr;
    std::unique_ptr<win32::pixels::DcPixelLock> m_lock;
    std::unique_ptr<RenderTarget> m_owned;
};

// Restricts drawing to the area for the life of the object, then restores the previous clip.
class ClipScope {
public:
    ClipScope(RenderTarget& target, const win32::RECT& area);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    RenderTarget& m_target;
    win32::RECT m_previous;
};

} // namespace DuiLib
