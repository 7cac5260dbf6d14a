// The attributes of a window layout's root element, as stored for the window.
#include "toolkit/paint/WindowAttributes.h"

#include "toolkit/core/Values.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

namespace {

// Both ends belong to the range.
bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Clamping comes before the cast, so 300 becomes 255 and -5 becomes 0; a bare cast would wrap 300
// to 44.
win32::BYTE ClampByte(int value) {
    return static_cast<win32::BYTE>(std::clamp(value, 0, 255));
}

} // namespace

void WindowAttributes::Apply(std::u16string_view name, std::u16string_view value) {
    // A name of the first group is offered to the shadow group as well, which takes none of them,
    // so it is kept as a custom value too.
    ApplyWindow(name, value);
    // A name given again overwrites its earlier custom value, so the last one wins.
    if (!ApplyShadow(name, value))
        custom.insert_or_assign(UiString(name), UiString(value));
}

// The pointer leads into the map: it stays valid while the entry exists, and a later Apply of the
// same name changes the string behind it. Null means no value was stored under the name.
const UiString* WindowAttributes::Custom(std::u16string_view name) const {
    const auto it = custom.find(name);
    return it == custom.end() ? nullptr : &it->second;
}

// Tries the names one after another and returns true for a known name, even when a size was
// refused and initSize kept its former value. Names tested with EqualsNoCase match in any letter
// case, those tested with == only as spelled here: "Opacity" is taken, "LayeredOpacity" is not.
bool WindowAttributes::ApplyWindow(std::u16string_view name, std::u16string_view value) {
    if (EqualsNoCase(name, u"size")) {
        // A size no screen holds is a broken skin: the attribute is ignored.
        if (const SIZE size = ParseSize(value); IsWindowSize(size))
            initSize = size;
    } else if (EqualsNoCase(name, u"sizebox"))
        sizeBox = ParseRect(value);
    else if (EqualsNoCase(name, u"caption"))
        caption = ParseRect(value);
    else if (EqualsNoCase(name, u"roundcorner"))
        roundCorner = ParseSize(value);
    else if (EqualsNoCase(name, u"mininfo"))
        minInfo = ParseSize(value);
    else if (EqualsNoCase(name, u"maxinfo"))
        maxInfo = ParseSize(value);
    else if (EqualsNoCase(name, u"showdirty"))
        showDirty = ParseBoolNoCase(value);
    else if (name == u"noactivate")
        noActivate = ParseBoolNoCase(value);
    else if (EqualsNoCase(name, u"opacity"))
        opacity = ClampByte(ParseInt(value).value);
    else if (name == u"layeredopacity")
        layeredOpacity = ClampByte(ParseInt(value).value);
    else if (name == u"layeredimage") {
        // Naming an image also turns layering on, so a layout needs no separate "layered"
        // attribute beside it.
        layeredImage = value;
        layered = true;
    } else if (name == u"layered")
        layered = true;
    else if (EqualsNoCase(name, u"disabledfontcolor"))
        disabledFontColour = ParseColour(value);
    else if (EqualsNoCase(name, u"defaultfontcolor"))
        defaultFontColour = ParseColour(value);
    else if (EqualsNoCase(name, u"linkfontcolor"))
        linkFontColour = ParseColour(value);
    else if (EqualsNoCase(name, u"linkhoverfontcolor"))
        linkHoverFontColour = ParseColour(value);
    else if (EqualsNoCase(name, u"selectedcolor"))
        selectedColour = ParseColour(value);
    else
        return false;
    return true;
}

// Values outside a shadow attribute's range are ignored, but the name is still taken.
bool WindowAttributes::ApplyShadow(std::u16string_view name, std::u16string_view value) {
    // Shadow names are compared exactly, so "ShadowSize" matches nothing here and Apply files it
    // under the custom values.
    if (name == u"shadowsize") {
        const int size = ParseInt(value).value;
        // A size of 25 leaves the former one in place, yet the function still returns true, so the
        // refused value does not turn up among the custom ones either.
        if (InRange(size, -20, 20))
            shadow.size = size;
    } else if (name == u"shadowsharpness") {
        const int sharpness = ParseInt(value).value;
        if (InRange(sharpness, 0, 20))
            shadow.sharpness = sharpness;
    } else if (name == u"shadowdarkness") {
        const int darkness = ParseInt(value).value;
        if (InRange(darkness, 0, 255))
            shadow.darkness = darkness;
    } else if (name == u"shadowposition") {
        const POINT position = ParsePoint(value);
        // The position is taken whole or not at all: x 5 with y 30 changes neither coordinate.
        if (InRange(position.x, -20, 20) && InRange(position.y, -20, 20))
            shadow.position = position;
    } else if (name == u"shadowcolor") {
        // Colour and image have no range to check and are stored as they come.
        shadow.colour = ParseColour(value);
    } else if (name == u"shadowcorner") {
        const RECT corner = ParseRect(value);
        // One negative side rejects the whole rectangle, and the corner set before stays.
        if (corner.left >= 0 && corner.top >= 0 && corner.right >= 0 && corner.bottom >= 0)
            shadow.corner = corner;
    } else if (name == u"shadowimage") {
        shadow.image = value;
    } else if (name == u"showshadow") {
        shadow.show = ParseBool(value);
    } else {
        // This result is what makes Apply keep the name and its value as a custom attribute.
        return false;
    }
    return true;
}

} // namespace DuiLib
