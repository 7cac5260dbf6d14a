// Fuzzes image decoding (PNG, BMP and what else stb_image reads) into premultiplied bitmaps,
// with and without a mask colour.
#include "platform/core/Pixels.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const win32::DWORD mask : {win32::DWORD{0}, win32::DWORD{0xFFFF00FF}}) {
        const auto decoded = win32::pixels::DecodeBitmap({data, size}, mask);
        if (!decoded)
            return 0;
        win32::BITMAP info{};
        if (win32::GetObjectW(decoded->bitmap, sizeof info, &info) != sizeof info ||
            info.bmWidth != decoded->width || info.bmHeight != decoded->height)
            __builtin_trap();
        win32::DeleteObject(decoded->bitmap);
    }
    return 0;
}
