// The notices of the process, from their opening until their windows are gone.
#include "framework/ToastRegistry.h"

#include "framework/Toast.h"

#include <algorithm>

namespace DuiLib {

Toast* ToastRegistry::Adopt(std::unique_ptr<Toast> toast) {
    m_current = toast.get();
    m_live.push_back(std::move(toast));
    return m_current;
}

void ToastRegistry::Release(const Toast* toast) {
    if (m_current == toast)
        m_current = nullptr;
    std::erase_if(m_live, [toast](const auto& owned) { return owned.get() == toast; });
}

} // namespace DuiLib
