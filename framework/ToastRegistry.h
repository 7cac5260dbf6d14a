// The notices of the process: the skin package resource they draw from, the notice opened last,
// and each notice object from its opening until its window is gone.
#pragma once

#include <memory>
#include <vector>

namespace DuiLib {

class Toast;

class ToastRegistry {
public:
    // The skin package resource id of the notices: 0 until the main window sets it, and no
    // notice opens while it is 0.
    int toastResourceId = 0;

    // The most recently opened notice, or null.
    Toast* Current() const { return m_current; }
    void ClearCurrent() { m_current = nullptr; }
    // Keeps a new notice, which becomes the current one.
    Toast* Adopt(std::unique_ptr<Toast> toast);
    // Frees a notice that nothing uses any more.
    void Release(const Toast* toast);

private:
    Toast* m_current = nullptr;
    std::vector<std::unique_ptr<Toast>> m_live;
};

} // namespace DuiLib
