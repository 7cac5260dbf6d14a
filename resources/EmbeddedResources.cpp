// The resources built into the program: the skin package and the icon.
#include "resources/EmbeddedResources.h"

#include "app/ResourceIds.h"
#include "platform/core/Resources.h"
#include "platform/win32.h"

#include <cstdint>
#include <span>

// Bounds of the files that EmbeddedResources.S includes.
extern "C" const std::uint8_t vellora_skin_package_begin[];
extern "C" const std::uint8_t vellora_skin_package_end[];
extern "C" const std::uint8_t vellora_icon_png_begin[];
extern "C" const std::uint8_t vellora_icon_png_end[];

namespace {

std::span<const std::uint8_t> Bytes(const std::uint8_t* begin, const std::uint8_t* end) {
    return {begin, end};
}

} // namespace

void RegisterEmbeddedResources() {
    win32::resources::Register(u"ZIPRES", win32::MAKEINTRESOURCEW(kSkinResourceId),
                               Bytes(vellora_skin_package_begin, vellora_skin_package_end));
    win32::resources::Register(win32::RT_GROUP_ICON, win32::MAKEINTRESOURCEW(kIconResourceId),
                               Bytes(vellora_icon_png_begin, vellora_icon_png_end));
}
