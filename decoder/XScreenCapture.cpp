// Capture of the X root window, through MIT-SHM where the server offers it.
#include "decoder/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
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

// Writes the rows of the image to out, image->width bytes a row.
void WriteLum(XImage* image, std::uint8_t* out) {
    const bool eightBitsEach = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                               image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (eightBitsEach) {
        ScreenImage view;
        view.pixels = reinterpret_cast<const std::uint8_t*>(image->data);
        view.width = image->width;
        view.height = image->height;
        view.stride = image->bytes_per_line;
        view.layout = image->byte_order == LSBFirst ? PixelLayout::Bgrx : PixelLayout::Xrgb;
        WriteLum(view, out);
        return;
    }
    // Any other visual: pixel by pixel through Xlib.
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned r = Component(pixel, image->red_mask);
            const unsigned g = Component(pixel, image->green_mask);
            const unsigned b = Component(pixel, image->blue_mask);
            *out++ = static_cast<std::uint8_t>((r * 306 + g * 601 + b * 117) >> 10);
        }
}

// A shared memory segment of some rows of the root, attached to the server; empty when the server
// cannot share memory with us (another host, another IPC namespace).
class SharedRows {
public:
    SharedRows(Display* display, const XWindowAttributes& root, int rows) : m_display(display) {
        m_image.reset(XShmCreateImage(display, root.visual, static_cast<unsigned>(root.depth),
                                      ZPixmap, nullptr, &m_segment,
                                      static_cast<unsigned>(root.width),
                                      static_cast<unsigned>(rows)));
        if (m_image == nullptr)
            return;
        m_segment.shmid = shmget(IPC_PRIVATE,
                                 static_cast<std::size_t>(m_image->bytes_per_line) *
                                     static_cast<std::size_t>(rows),
                                 IPC_CREAT | 0600);
        if (m_segment.shmid < 0)
            return;
        m_segment.shmaddr = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        // Removed once both sides have detached, whatever happens next.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        if (m_segment.shmaddr == reinterpret_cast<char*>(-1))
            return;
        m_image->data = m_segment.shmaddr;
        m_segment.readOnly = False;
        g_xErrorSeen = false;
        m_attached = XShmAttach(display, &m_segment);
        XSync(display, False);
        m_attached = m_attached && !g_xErrorSeen;
    }
    ~SharedRows() {
        if (m_attached) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
        }
        if (m_image != nullptr && m_image->data != nullptr) {
            shmdt(m_segment.shmaddr);
            m_image->data = nullptr; // not Xlib's to free
        }
    }
    SharedRows(const SharedRows&) = delete;
    SharedRows& operator=(const SharedRows&) = delete;

    XImage* Image() const { return m_attached ? m_image.get() : nullptr; }

private:
    Display* m_display;
    ImageHandle m_image;
    XShmSegmentInfo m_segment{};
    bool m_attached = false;
};

// Rows a segment holds: the screen goes through it band by band, so that only its pages are new
// to both processes (a fresh page costs more than copying it) and the band stays in the cache.
constexpr int kBandRows = 64;

// The root through MIT-SHM: the pixels need not cross the socket.
LumImage CaptureShared(Display* display, const XWindowAttributes& root) {
    if (!XShmQueryExtension(display))
        return {};
    const int rows = std::min(kBandRows, root.height);
    const SharedRows band(display, root, rows);
    if (band.Image() == nullptr)
        return {};
    LumImage lum(root.width, root.height);
    for (int y = 0; y < root.height; y += rows) {
        const int top = std::min(y, root.height - rows); // the last band ends at the bottom
        if (!XShmGetImage(display, root.root, band.Image(), 0, top, AllPlanes) || g_xErrorSeen)
            return {};
        WriteLum(band.Image(), lum.Row(top));
    }
    return lum;
}

LumImage CaptureOverSocket(Display* display, const XWindowAttributes& root) {
    ImageHandle image(XGetImage(display, root.root, 0, 0, static_cast<unsigned>(root.width),
                                static_cast<unsigned>(root.height), AllPlanes, ZPixmap));
    if (image == nullptr)
        return {};
    LumImage lum(root.width, root.height);
    WriteLum(image.get(), lum.Row(0));
    return lum;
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
