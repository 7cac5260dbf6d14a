// The hue, saturation and lightness adjustment.
#include "toolkit/render/Hsl.h"

#include <algorithm>
#include <cmath>

namespace DuiLib {

namespace {

// Shifts the hue, saturation and lightness of one AARRGGBB colour or of a whole buffer of
// premultiplied pixels. Both entry points return early on a neutral adjustment, then scale the
// channels to 0 to 1 and pass them through Adjust, which converts to HSL, changes the three parts
// and converts back. Alpha is kept in both; the pixel path divides by it first and multiplies it
// back afterwards.
struct Hsl {
    double h; // 0 to 360
    double s; // 0 to 1
    double l; // 0 to 1
};

Hsl ToHsl(double r, double g, double b) {
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double l = (maxC + minC) / 2;
    const double delta = maxC - minC;
    // A grey has no hue, and going on would divide by zero.
    if (delta <= 0) {
        return {0, 0, l};
    }
    const double s = l > 0.5 ? delta / (2 - maxC - minC) : delta / (maxC + minC);
    double h;
    if (maxC == r) {
        // With green below blue the quotient is negative; adding 6 keeps the hue in range. r 1, g
        // 0, b 0.5 gives -0.5 + 6 = 5.5, or 330 degrees.
        h = (g - b) / delta + (g < b ? 6 : 0);
    } else if (maxC == g) {
        h = (b - r) / delta + 2;
    } else {
        h = (r - g) / delta + 4;
    }
    return {h * 60, s, l};
}

double HueToChannel(double p, double q, double t) {
    if (t < 0) {
        t += 1;
    }
    if (t > 1) {
        t -= 1;
    }
    if (t < 1.0 / 6) {
        return p + (q - p) * 6 * t;
    }
    if (t < 0.5) {
        return q;
    }
    if (t < 2.0 / 3) {
        return p + (q - p) * (2.0 / 3 - t) * 6;
    }
    return p;
}

void FromHsl(const Hsl& c, double& r, double& g, double& b) {
    if (c.s <= 0) {
        r = g = b = c.l;
        return;
    }
    const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const double p = 2 * c.l - q;
    const double h = c.h / 360;
    r = HueToChannel(p, q, h + 1.0 / 3);
    g = HueToChannel(p, q, h);
    b = HueToChannel(p, q, h - 1.0 / 3);
}

// Channels 0 to 1 in, adjusted channels out.
void Adjust(double& r, double& g, double& b, const HslAdjust& adjust) {
    Hsl c = ToHsl(r, g, b);
    c.h = std::fmod(c.h + adjust.hue, 360.0);
    // fmod keeps the sign, so hue 30 shifted by -90 gives -60, which becomes 300.
    if (c.h < 0) {
        c.h += 360;
    }
    c.s = std::clamp(c.s * std::clamp(adjust.saturation, 0, 200) / 100.0, 0.0, 1.0);
    const int lightness = std::clamp(adjust.lightness, 0, 200);
    // Up to 100 the lightness shrinks towards black; above it, the gap to white closes: 0.4 at 150
    // becomes 0.4 + 0.6 * 0.5 = 0.7.
    if (lightness <= 100) {
        c.l = c.l * lightness / 100.0;
    } else {
        c.l = c.l + (1 - c.l) * (lightness - 100) / 100.0;
    }
    FromHsl(c, r, g, b);
}

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

} // namespace

win32::DWORD AdjustColourHsl(win32::DWORD colour, const HslAdjust& adjust) {
    if (adjust.IsNeutral()) {
        return colour;
    }
    double r = ((colour >> 16) & 0xFF) / 255.0;
    double g = ((colour >> 8) & 0xFF) / 255.0;
    double b = (colour & 0xFF) / 255.0;
    Adjust(r, g, b, adjust);
    return (colour & 0xFF000000) | (win32::DWORD{ToByte(r)} << 16) |
           (win32::DWORD{ToByte(g)} << 8) | ToByte(b);
}

void AdjustPixelsHsl(std::span<std::uint8_t> pixels, const HslAdjust& adjust) {
    if (adjust.IsNeutral()) {
        return;
    }
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int alpha = pixels[i + 3];
        // Dividing by this alpha is impossible, and the pixel shows no colour to adjust.
        if (alpha == 0) {
            continue;
        }
        // Premultiplied: work on the straight colour and multiply back.
        const double a = alpha / 255.0;
        // The cap covers a channel byte larger than its alpha, which would give a straight value
        // above 1.
        double b = std::min(pixels[i] / 255.0 / a, 1.0);
        double g = std::min(pixels[i + 1] / 255.0 / a, 1.0);
        double r = std::min(pixels[i + 2] / 255.0 / a, 1.0);
        Adjust(r, g, b, adjust);
        pixels[i] = ToByte(b * a);
        pixels[i + 1] = ToByte(g * a);
        pixels[i + 2] = ToByte(r * a);
    }
}

} // namespace DuiLib
