// The attributes of a window layout's root element, as stored for the window.
#pragma once

#include "toolkit/core/UIString.h"

#include "platform/win32.h"

#include <map>
#include <string_view>

namespace DuiLib {

struct ShadowSettings {
    bool show = false;
    int size = 0; // -20 to 20; 0 computes no shadow
    int sharpness = 5;
    int darkness = 150;
    win32::POINT position{};
    win32::DWORD colour = 0;
    win32::RECT corner{};
    UiString image;
};

// A window "size" beyond this on a side is more than any screen holds: the attribute is ignored.
constexpr int kMaxWindowSide = 8192;
inline bool IsWindowSize(win32::SIZE size) {
    return size.cx <= kMaxWindowSide && size.cy <= kMaxWindowSide;
}

struct WindowAttributes {
    win32::SIZE initSize{};
    win32::RECT sizeBox{};
    win32::RECT caption{};
    win32::SIZE roundCorner{};
    win32::SIZE minInfo{};
    win32::SIZE maxInfo{};
    bool showDirty = false;
    bool noActivate = false;
    win32::BYTE opacity = 255;
    win32::BYTE layeredOpacity = 255;
    UiString layeredImage;
    bool layered = false;
    win32::DWORD disabledFontColour = 0xFFA7A6AA;
    win32::DWORD defaultFontColour = 0xFF000000;
    win32::DWORD linkFontColour = 0xFF0000FF;
    win32::DWORD linkHoverFontColour = 0xFFD3215F;
    win32::DWORD selectedColour = 0xFFBAE4FF;
    ShadowSettings shadow;
    // Names that no rule takes, with their last value.
    std::map<UiString, UiString, std::less<>> custom;

    // Stores one attribute by the rules of the window element: the first group, then the shadow
    // group, and what neither takes as a custom value.
    void Apply(std::u16string_view name, std::u16string_view value);
    const UiString* Custom(std::u16string_view name) const;

private:
    bool ApplyWindow(std::u16string_view name, std::u16string_view value);
    bool ApplyShadow(std::u16string_view name, std::u16string_view value);
};

} // namespace DuiLib
