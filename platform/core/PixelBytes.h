// Byte vectors for pixels that are written in full: growing them leaves the bytes unset.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace win32::gdi {

template <class T> struct LeftUnsetAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = LeftUnsetAllocator<U>; };
    using std::allocator<T>::allocator;
    template <class U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// resize() leaves new bytes unset; assign(n, 0) zeroes.
using PixelBytes = std::vector<std::uint8_t, LeftUnsetAllocator<std::uint8_t>>;

} // namespace win32::gdi
