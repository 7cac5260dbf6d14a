// Small helpers of the x11 driver: properties.
#include "platform/drivers/x11/X11Util.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

namespace win32::x11 {

// Asks for at most 1 << 20 four-byte units (4 MiB) in a single request, so anything past that is
// cut off without notice. A failed request, another type or another format gives the same empty
// vector as an absent property.
std::vector<unsigned long> ReadWindowProperty(Display* display, XId window, XId property,
                                              XId type) {
    std::vector<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actualType, &format,
                           &count, &left, &data) == Success &&
        data != nullptr) {
        // Xlib hands format 32 items out as longs.
        if (actualType == type && format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
        // Freed whether or not the type matched: Xlib allocates a buffer for any existing
        // property, even when it returns no items.
        XFree(data);
    }
    return values;
}

// Gathers the value slice by slice into one byte vector. A request that fails, or a property that
// vanishes between slices, discards what was already read and returns nothing.
std::optional<PropertyBytes> ReadAnyProperty(Display* display, XId window, XId property,
                                             bool remove, std::size_t mostBytes) {
    PropertyBytes result;
    long offset = 0;
    while (result.bytes.size() < mostBytes) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        // Read in slices, deleting only after the last one, as the ICCCM allows.
        constexpr std::size_t kSliceLongs = 1 << 18;
        const std::size_t rest = mostBytes - result.bytes.size();
        // The server counts lengths in 4-byte units, so the rest is rounded up: 10 bytes ask for 3
        // units, and the 2 extra bytes are trimmed after the loop. Adding 3 before dividing would
        // overflow with the default mostBytes.
        const std::size_t wanted = rest / 4 + (rest % 4 != 0 ? 1 : 0);
        if (XGetWindowProperty(
                display, window, property, offset, static_cast<long>(std::min(wanted, kSliceLongs)),
                False, AnyPropertyType, &actualType, &format, &count, &left, &data) != Success)
            return std::nullopt;
        if (actualType == None) {
            if (data)
                XFree(data);
            return std::nullopt;
        }
        result.type = actualType;
        result.format = format;
        if (format == 8) {
            result.bytes.insert(result.bytes.end(), data, data + count);
        } else if (format == 16) {
            const auto* items = reinterpret_cast<const unsigned short*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                // Low byte first on any machine, while format 32 items below keep the machine's
                // own byte order.
                result.bytes.push_back(static_cast<std::uint8_t>(items[i] & 0xFF));
                result.bytes.push_back(static_cast<std::uint8_t>(items[i] >> 8));
            }
        } else if (format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                const auto value = static_cast<std::uint32_t>(items[i]);
                std::uint8_t bytes[4];
                std::memcpy(bytes, &value, 4);
                result.bytes.insert(result.bytes.end(), bytes, bytes + 4);
            }
        }
        if (data)
            XFree(data);
        // The offset is in 4-byte units too: a full slice of 1048576 format 8 items advances it by
        // 262144.
        offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
        // An empty slice would not move the offset, and the loop would repeat the same request.
        if (left == 0 || count == 0)
            break;
    }
    if (result.bytes.size() > mostBytes)
        result.bytes.resize(mostBytes);
    if (remove)
        XDeleteProperty(display, window, property);
    return result;
}

// Asking for zero units makes the server report the whole length as bytes left: three format 32
// items give 12, whatever the size of a long. An existing but empty property gives 0, not nothing.
std::optional<std::size_t> PropertyLength(Display* display, XId window, XId property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                         &type, &format, &count, &left, &data) == Success;
    if (data)
        XFree(data);
    if (!read || type == None)
        return std::nullopt;
    return left;
}

} // namespace win32::x11
