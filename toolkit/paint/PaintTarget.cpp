// The render target over the pixels a DC draws into, shared by the nested paints of a tree.
#include "toolkit/paint/PaintTarget.h"

#include "platform/core/Pixels.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace DuiLib {

namespace {

// One user-interface thread paints; the list holds the DCs being painted now.
std::vector<std::pair<win32::HDC, RenderTarget*>>& Active() {
    static std::vector<std::pair<win32::HDC, RenderTarget*>> active;
    return active;
}

} // namespace

PaintTarget::PaintTarget(win32::HDC dc) {
    if (dc == nullptr)
        return;
    auto& active = Active();
    const auto it = std::find_if(active.begin(), active.end(),
                                 [dc](const auto& entry) { return entry.first == dc; });
    if (it != active.end()) {
        m_target = it->second;
        return;
    }
    m_lock = std::make_unique<win32::pixels::DcPixelLock>(dc);
    const auto& pixels = m_lock->Pixels();
    if (!pixels)
        return;
    m_owned = std::make_unique<RenderTarget>(pixels->bits, pixels->width, pixels->height,
                                             pixels->stride, pixels->scale);
    if (!m_owned->IsValid()) {
        m_owned.reset();
        return;
    }
    m_target = m_owned.get();
    active.emplace_back(dc, m_target);
}

PaintTarget::~PaintTarget() {
    if (!m_owned)
        return;
    auto& active = Active();
    std::erase_if(active, [this](const auto& entry) { return entry.second == m_owned.get(); });
}

ClipScope::ClipScope(RenderTarget& target, const win32::RECT& area)
    : m_target(target), m_previous(target.GetClip()) {
    win32::RECT clip{};
    if (!win32::IntersectRect(&clip, &m_previous, &area))
        clip = win32::RECT{};
    target.SetClip(clip);
}

ClipScope::~ClipScope() {
    m_target.SetClip(m_previous);
}

} // namespace DuiLib
