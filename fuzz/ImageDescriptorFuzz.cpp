// Fuzzes image descriptors, read in both forms and drawn from a small image into a small target.
#include "toolkit/core/UIString.h"
#include "toolkit/render/ImageDescriptor.h"
#include "toolkit/render/RenderTarget.h"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::array<std::uint8_t, 8 * 6 * 4> image = [] {
        std::array<std::uint8_t, 8 * 6 * 4> pixels{};
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 0xC0 : i * 7 % 0xC0);
        return pixels;
    }();
    const DuiLib::ImageView view{image.data(), 8, 6, 8 * 4, true};
    std::array<std::uint8_t, 64 * 48 * 4> pixels{};
    DuiLib::RenderTarget target(pixels.data(), 64, 48, 64 * 4);
    const DuiLib::UiString text = DuiLib::Utf8ToUtf16(std::span(data, size));
    for (const auto form : {DuiLib::DescriptorForm::kFirst, DuiLib::DescriptorForm::kSecond}) {
        const DuiLib::ImageDescriptor descriptor = DuiLib::ParseImageDescriptor(text, form);
        // A control inside the target, and one that reaches far past its edges.
        (void)target.DrawImage(view, descriptor, win32::RECT{0, 0, 40, 30});
        (void)target.DrawImage(view, descriptor, win32::RECT{-30000, -30000, 30000, 30000});
    }
    return 0;
}
