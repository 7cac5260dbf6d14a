// Small helpers of the x11 driver: properties and the clock; text conversion from the drivers'
// common part.
#pragma once

#include "platform/drivers/common/SelectionText.h"
#include "platform/drivers/x11/X11Driver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32::x11 {

std::uint64_t MonotonicMs();

// A property of format 32 (CARDINAL, ATOM, WINDOW) of the given type; empty when absent.
std::vector<unsigned long> ReadWindowProperty(_XDisplay* display, XId window, XId property,
                                              XId type);

// A property's bytes and type, whatever its type; nothing when it is absent. At most mostBytes
// are fetched from the server: the rest of a longer property is left unread.
struct PropertyBytes {
    XId type = 0;
    int format = 0;
    std::vector<std::uint8_t> bytes; // format 32 items as 32-bit values, not longs
};
std::optional<PropertyBytes> ReadAnyProperty(_XDisplay* display, XId window, XId property,
                                             bool remove,
                                             std::size_t mostBytes = static_cast<std::size_t>(-1));
// The length of a property in bytes, read without its data; nothing when it is absent.
std::optional<std::size_t> PropertyLength(_XDisplay* display, XId window, XId property);

using drivers::FromUtf8;
using drivers::ToUtf8;

} // namespace win32::x11
