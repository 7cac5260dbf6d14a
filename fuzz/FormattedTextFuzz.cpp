// Fuzzes formatted text (the tags and escapes of "showhtml" labels): measured, then drawn with
// fonts and an image for its tags.
#include "toolkit/core/UIString.h"
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/RenderTarget.h"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Room for 4 by 4 pixels of 4 bytes, 64 in all. Being static, it can be used in the lambda
    // below without a capture.
    static std::array<std::uint8_t, 4 * 4 * 4> image{};
    const DuiLib::UiString text = DuiLib::Utf8ToUtf16(std::span(data, size));
    DuiLib::FormattedTextOptions options;
    // Only id 1 yields a font, so the input can reach both a known font and a missing one.
    options.fontById = [](int id) -> std::optional<DuiLib::FontSpec> {
        if (id != 1)
            return std::nullopt;
        DuiLib::FontSpec font = DuiLib::DefaultUiFont();
        font.weight = 700;
        return font;
    };
    // Any descriptor gets the same image, with rows of 4 * 4 = 16 bytes.
    options.image = [](const DuiLib::ImageDescriptor&) -> std::optional<DuiLib::ImageView> {
        return DuiLib::ImageView{image.data(), 4, 4, 16, false};
    };
    std::array<std::uint8_t, 120 * 60 * 4> pixels{};
    DuiLib::RenderTarget target(pixels.data(), 120, 60, 120 * 4);
    // The first pass uses no flags; the second puts the text on one centred line.
    for (const win32::UINT flags : {0u, DuiLib::DT_SINGLELINE | DuiLib::DT_CENTER}) {
        options.flags = flags;
        (void)DuiLib::MeasureFormattedText(text, 100, options);
        (void)target.DrawFormattedText(text, win32::RECT{2, 2, 118, 58}, options);
    }
    return 0;
}
