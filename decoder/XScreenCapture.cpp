// Capture of the X root window, through MIT-SHM where the server offers it.
#include "decoder/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <fcntl.h>
#include <memory>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

bool g_xErrorSeen = false;

int NoteXError(Display*, XErrorEvent*) {
    g_xErrorSeen = true;
    return 0;
}

// Xlib's default would print the failure before exiting.
int QuitOnLostConnection(Display*) {
    _exit(1);
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Xlib may print why a connection was refused; nothing of that may reach our standard error.
DisplayHandle OpenDisplayQuietly() {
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
    return DisplayHandle(display);
}

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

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
    const unsigned long maximum = mask >> ShiftOf(mask);
    return static_cast<unsigned>(((pixel & mask) >> ShiftOf(mask)) * 255 / maximum);
}

LumImage ToLum(XImage* image) {
    const bool eightBitsEach = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                               image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (eightBitsEach) {
        ScreenImage view;
        view.pixels = reinterpret_cast<const std::uint8_t*>(image->data);
        view.width = image->width;
        view.height = image->height;
        view.stride = image->bytes_per_line;
        view.layout = image->byte_order == LSBFirst ? PixelLayout::Bgrx : PixelLayout::Xrgb;
        return ToLum(view);
    }
    // Any other visual: pixel by pixel through Xlib.
    LumImage lum;
    lum.width = image->width;
    lum.height = image->height;
    lum.pixels.reserve(static_cast<std::size_t>(image->width) *
                       static_cast<std::size_t>(image->height));
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned r = Component(pixel, image->red_mask);
            const unsigned g = Component(pixel, image->green_mask);
            const unsigned b = Component(pixel, image->blue_mask);
            lum.pixels.push_back(static_cast<std::uint8_t>((r * 306 + g * 601 + b * 117) >> 10));
        }
    return lum;
}

// The root through a shared memory segment: the pixels need not cross the socket. Empty when the
// server cannot share memory with us (another host, another IPC namespace).
LumImage CaptureShared(Display* display, const XWindowAttributes& root) {
    if (!XShmQueryExtension(display))
        return {};
    XShmSegmentInfo segment{};
    ImageHandle image(XShmCreateImage(display, root.visual, static_cast<unsigned>(root.depth),
                                      ZPixmap, nullptr, &segment, static_cast<unsigned>(root.width),
                                      static_cast<unsigned>(root.height)));
    if (image == nullptr)
        return {};
    segment.shmid = shmget(IPC_PRIVATE,
                           static_cast<std::size_t>(image->bytes_per_line) *
                               static_cast<std::size_t>(image->height),
                           IPC_CREAT | 0600);
    if (segment.shmid < 0)
        return {};
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    // Removed once both sides have detached, whatever happens next.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        image->data = nullptr;
        return {};
    }
    segment.readOnly = False;
    g_xErrorSeen = false;
    LumImage lum;
    if (XShmAttach(display, &segment)) {
        XSync(display, False);
        if (!g_xErrorSeen && XShmGetImage(display, root.root, image.get(), 0, 0, AllPlanes) &&
            !g_xErrorSeen)
            lum = ToLum(image.get());
        XShmDetach(display, &segment);
        XSync(display, False);
    }
    shmdt(segment.shmaddr);
    image->data = nullptr; // not Xlib's to free
    return lum;
}

LumImage CaptureOverSocket(Display* display, const XWindowAttributes& root) {
    ImageHandle image(XGetImage(display, root.root, 0, 0, static_cast<unsigned>(root.width),
                                static_cast<unsigned>(root.height), AllPlanes, ZPixmap));
    return image != nullptr ? ToLum(image.get()) : LumImage();
}

} // namespace

Capture CaptureXScreen() {
    XSetErrorHandler(NoteXError);
    XSetIOErrorHandler(QuitOnLostConnection);
    const DisplayHandle display = OpenDisplayQuietly();
    if (display == nullptr)
        return {};
    // The root of the screen spans all its monitors.
    XWindowAttributes root{};
    if (!XGetWindowAttributes(display.get(), DefaultRootWindow(display.get()), &root))
        return {};
    LumImage image = CaptureShared(display.get(), root);
    if (image.Empty())
        image = CaptureOverSocket(display.get(), root);
    if (image.Empty())
        return {};
    return {CaptureOutcome::Captured, std::move(image)};
}
