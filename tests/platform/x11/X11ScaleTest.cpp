// The desktop's scale factor from GDK_SCALE and Xft.dpi, and the conversions it makes.
#include "platform/drivers/x11/X11Scale.h"

#include <gtest/gtest.h>

using namespace win32;
using namespace win32::x11;

TEST(X11Scale, GdkScaleWinsWhenWholeElseXftDpiRoundedAgainst96) {
    struct Case {
        const char* gdkScale;
        const char* resources;
        int scale;
    };
    const Case cases[] = {
        {nullptr, "", 1},
        {nullptr, "Xft.dpi:\t192\n", 2},
        {nullptr, "Xft.antialias:\t1\nXft.dpi:\t143\nXft.hinting:\t1\n", 1},
        {nullptr, "Xft.dpi: 144\n", 2},
        {nullptr, "Xft.dpi: 288.0\n", 3},
        {nullptr, "Xft.dpi: 960\n", 4},
        {nullptr, "Xft.dpi: lots\n", 1},
        {nullptr, "*dpi: 192\n", 2}, // the database's own matching
        {"2", "", 2},
        {"2", "Xft.dpi: 96\n", 2},
        {"1", "Xft.dpi: 192\n", 1},
        {"9", "", 4},
        {"1.5", "Xft.dpi: 192\n", 2}, // not whole: the resources decide
        {"0", "", 1},
        {"", "Xft.dpi: 192\n", 2},
        {"two", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gdkScale ? c.gdkScale : "(unset)") + " / " + c.resources);
        EXPECT_EQ(DesktopScale(c.gdkScale, c.resources), c.scale);
    }
}

TEST(X11Scale, ScreenPixelsRoundToTheUnitsTheyFallIn) {
    const ScreenScale two{2};
    EXPECT_EQ(two.ToScreen(RECT{10, 20, 870, 580}).right, 1740);
    const POINT inside = two.ToUnits(1739, -1);
    EXPECT_EQ(inside.x, 869);
    EXPECT_EQ(inside.y, -1);
    const RECT exposed = two.UnitsCovering(RECT{3, 4, 9, 10});
    EXPECT_EQ(exposed.left, 1);
    EXPECT_EQ(exposed.top, 2);
    EXPECT_EQ(exposed.right, 5);
    EXPECT_EQ(exposed.bottom, 5);
    // A size from outside that is no whole number of units rounds; a window keeps one unit.
    const RECT placed = two.ToUnits(RECT{101, 0, 101 + 1721, 1});
    EXPECT_EQ(placed.left, 50);
    EXPECT_EQ(placed.right - placed.left, 861);
    EXPECT_EQ(placed.bottom - placed.top, 1);
}
