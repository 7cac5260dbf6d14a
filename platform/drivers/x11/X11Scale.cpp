// The desktop's scale factor and the conversions between units and screen pixels.
#include "platform/drivers/x11/X11Scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace win32::x11 {
namespace {

// The limit for both sources, GDK_SCALE and Xft.dpi.
constexpr int kMaxScale = 4;
constexpr double kBaseDpi = 96;

std::optional<double> ResourceDpi(std::string_view resources) {
    if (resources.empty())
        return std::nullopt;
    XrmInitialize();
    // Xlib wants a terminated string, which a string_view does not promise.
    const std::string text(resources);
    XrmDatabase database = XrmGetStringDatabase(text.c_str());
    if (database == nullptr)
        return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        char* end = nullptr;
        const double parsed = std::strtod(value.addr, &end);
        // Text after the number is accepted, so "120dpi" counts as 120; text without a leading
        // number gives nothing.
        if (end != value.addr && parsed > 0)
            dpi = parsed;
    }
    // Only now, since value.addr points into the database.
    XrmDestroyDatabase(database);
    return dpi;
}

// A whole number in 1 to 4, anything above 4 being 4; nothing for any other text.
std::optional<int> WholeScale(const char* text) {
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // "1.5" stops at the point and is refused, which leaves the choice to Xft.dpi.
    if (*end != '\0' || value < 1)
        return std::nullopt;
    return static_cast<int>(std::min<long>(value, kMaxScale));
}

// Integer division rounds towards zero, so negative values are rounded away from it by hand: -3 by
// 2 gives -(4 / 2) = -2.
LONG Floor(LONG value, int factor) {
    return value >= 0 ? value / factor : -((-value + factor - 1) / factor);
}

LONG Ceil(LONG value, int factor) {
    return -Floor(-value, factor);
}

} // namespace

int DesktopScale(const char* gdkScale, std::string_view resources) {
    if (const auto whole = WholeScale(gdkScale))
        return *whole;
    const auto dpi = ResourceDpi(resources);
    if (!dpi)
        return 1;
    // 120 dpi is 1.25 and gives 1; 144 is 1.5 and gives 2; 40 would round to 0 and is lifted to 1.
    return static_cast<int>(std::clamp<double>(std::lround(*dpi / kBaseDpi), 1, kMaxScale));
}

RECT ScreenScale::ToScreen(const RECT& units) const {
    return {units.left * factor, units.top * factor, units.right * factor, units.bottom * factor};
}

POINT ScreenScale::ToScreen(POINT units) const {
    return {units.x * factor, units.y * factor};
}

POINT ScreenScale::ToUnits(int x, int y) const {
    return {Floor(x, factor), Floor(y, factor)};
}

// At factor 2, pixels 3 to 5 become units 1 to 3, which span pixels 2 to 6.
RECT ScreenScale::UnitsCovering(const RECT& screen) const {
    return {Floor(screen.left, factor), Floor(screen.top, factor), Ceil(screen.right, factor),
            Ceil(screen.bottom, factor)};
}

RECT ScreenScale::ToUnits(const RECT& screen) const {
    const LONG left = Floor(screen.left, factor);
    const LONG top = Floor(screen.top, factor);
    // The size is rounded apart from the position, so a window keeps its size as it moves: at
    // factor 2, 101 pixels are 51 units wherever the left edge lies.
    const auto extent = [this](LONG pixels) {
        return std::max<LONG>((pixels + factor / 2) / factor, 1);
    };
    return {left, top, left + extent(screen.right - screen.left),
            top + extent(screen.bottom - screen.top)};
}

} // namespace win32::x11
