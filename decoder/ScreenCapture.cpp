// Capture of the whole screen of the current X display with Xlib.
#include "decoder/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes one picture of the X root window and returns it as a ScreenImage that owns its pixels.
// CaptureScreen installs the error handlers, connects with standard error muted, fetches the image
// and closes the display before it looks at the pixel format. Plain 32-bit colour is passed on
// without a copy, with the XImage as owner; other formats go through ToLuminance into a new
// buffer. Failures to connect or fetch give nullopt, while a lost connection ends the process.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Xlib's default would print the failure before exiting.
int QuitOnLostConnection(Display*) {
    _exit(1);
}

// Xlib may print why a connection was refused; nothing of that may reach our standard error.
Display* OpenDisplayQuietly() {
    // The duplicate remembers where standard error pointed, so that it can be put back after the
    // connection attempt.
    const int savedError = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
    Display* display = XOpenDisplay(nullptr);
    if (savedError >= 0) {
        dup2(savedError, STDERR_FILENO);
        close(savedError);
    }
    return display;
}

// Plain GetImage: MIT-SHM measured no faster for a whole screen, the server's copy dominates.
std::shared_ptr<XImage> CaptureRoot(Display* display, Window root,
                                    const XWindowAttributes& attributes) {
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return nullptr;
    // XDestroyImage is a macro, so it needs a lambda around it to serve as the deleter.
    return std::shared_ptr<XImage>(image, [](XImage* i) { XDestroyImage(i); });
}

// Counts the zero bits below the mask: 0xFF00 gives 8. The test for zero keeps an empty mask from
// looping forever.
int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A component scaled to 0..255 from however many bits its mask has.
unsigned Component(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    // The shifted mask is the largest value the component can have: with mask 0xF800 it is 31, so
    // a component of 16 becomes 4080 / 31 = 131.
    const unsigned long maximum = mask >> ShiftOf(mask);
    return static_cast<unsigned>(((pixel & mask) >> ShiftOf(mask)) * 255 / maximum);
}

// Any other visual: luminance pixel by pixel.
ScreenImage ToLuminance(XImage* image) {
    auto lum = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(image->width) *
                                                           static_cast<std::size_t>(image->height));
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned r = Component(pixel, image->red_mask);
            const unsigned g = Component(pixel, image->green_mask);
            const unsigned b = Component(pixel, image->blue_mask);
            (*lum)[static_cast<std::size_t>(y) * image->width + x] =
                static_cast<std::uint8_t>((r * 306 + g * 601 + b * 117) >> 10);
        }
    ScreenImage screen;
    screen.pixels = lum->data();
    screen.width = image->width;
    screen.height = image->height;
    screen.stride = image->width;
    screen.layout = PixelLayout::Lum;
    // The buffer lives as long as a copy of the ScreenImage does, since pixels is just a bare
    // pointer into it.
    screen.owner = lum;
    return screen;
}

} // namespace

std::optional<ScreenImage> CaptureScreen() {
    // Xlib's default handler would end the process on a protocol error; with this one a failed
    // request shows in its return value.
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(QuitOnLostConnection);
    Display* display = OpenDisplayQuietly();
    if (display == nullptr)
        return std::nullopt;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    std::shared_ptr<XImage> image;
    if (XGetWindowAttributes(display, root, &attributes)) {
        image = CaptureRoot(display, root, attributes);
    }
    // The fetched image lies in our own memory, so it can be read and destroyed without the
    // connection.
    XCloseDisplay(display);
    if (image == nullptr)
        return std::nullopt;

    const bool eightBitsEach = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                               image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (!eightBitsEach)
        return ToLuminance(image.get());
    ScreenImage screen;
    screen.pixels = reinterpret_cast<const std::uint8_t*>(image->data);
    screen.width = image->width;
    screen.height = image->height;
    screen.stride = image->bytes_per_line;
    // A pixel is 0xRRGGBB as a number: least significant byte first puts blue first in memory, the
    // other order puts the unused byte first.
    screen.layout = image->byte_order == LSBFirst ? PixelLayout::Bgrx : PixelLayout::Xrgb;
    screen.owner = image;
    return screen;
}
