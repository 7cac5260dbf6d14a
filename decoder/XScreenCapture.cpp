// Capture of the X root window through xcb, band by band with several requests in flight: MIT-SHM
// where the server offers it, GetImage over the socket otherwise.
#include "decoder/ScreenCapture.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>

// Linux 5.14; where the kernel is older the helper below does nothing.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// Rows a request asks for, and requests sent ahead of the one awaited: the server copies one
// band while we convert another, and only a few bands' pages are new to both processes (a fresh
// page costs more than copying it).
constexpr int kBandRows = 64;
constexpr int kInFlight = 3;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// libxcb writes why a server refused us to standard error; nothing of that may reach ours.
Connection ConnectQuietly(int& screenNumber) {
    const int savedError = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
    Connection connection(xcb_connect(nullptr, &screenNumber));
    if (savedError >= 0) {
        dup2(savedError, STDERR_FILENO);
        close(savedError);
    }
    return connection;
}

template <typename T> struct FreeReply {
    void operator()(T* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

// How the server lays out the root window's pixels in a ZPixmap.
struct PixelFormat {
    int bitsPerPixel = 0;
    int scanlinePad = 0;
    bool lsbFirst = true;
    std::uint32_t red = 0, green = 0, blue = 0; // masks

    std::size_t BytesPerLine(int width) const {
        const std::size_t bits = static_cast<std::size_t>(width) * bitsPerPixel;
        const auto pad = static_cast<std::size_t>(scanlinePad);
        return (bits + pad - 1) / pad * pad / 8;
    }
};

std::optional<PixelFormat> RootFormat(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    PixelFormat format;
    format.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth) {
            format.bitsPerPixel = f.data->bits_per_pixel;
            format.scanlinePad = f.data->scanline_pad;
        }
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) {
                format.red = v.data->red_mask;
                format.green = v.data->green_mask;
                format.blue = v.data->blue_mask;
            }
    const bool supported =
        (format.bitsPerPixel == 16 || format.bitsPerPixel == 24 || format.bitsPerPixel == 32) &&
        format.scanlinePad > 0 && format.red != 0 && format.green != 0 && format.blue != 0;
    return supported ? std::optional(format) : std::nullopt;
}

// A component scaled to 0..255 from however many bits its mask has.
unsigned Component(std::uint32_t pixel, std::uint32_t mask) {
    const int shift = __builtin_ctz(mask);
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

// Rows of pixels as the server sends them, written to out, width bytes a row.
void WriteLum(const std::uint8_t* data, const PixelFormat& format, int width, int rows,
              std::uint8_t* out) {
    const std::size_t stride = format.BytesPerLine(width);
    if (format.bitsPerPixel == 32 && format.red == 0xFF0000 && format.green == 0xFF00 &&
        format.blue == 0xFF) {
        ScreenImage view;
        view.pixels = data;
        view.width = width;
        view.height = rows;
        view.stride = static_cast<int>(stride);
        view.layout = format.lsbFirst ? PixelLayout::Bgrx : PixelLayout::Xrgb;
        WriteLum(view, out);
        return;
    }
    // Any other visual: pixel by pixel.
    const int bytes = format.bitsPerPixel / 8;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = data + y * stride + static_cast<std::size_t>(x * bytes);
            std::uint32_t pixel = 0;
            for (int i = 0; i < bytes; ++i)
                pixel |= static_cast<std::uint32_t>(p[format.lsbFirst ? i : bytes - 1 - i])
                         << (8 * i);
            const unsigned r = Component(pixel, format.red);
            const unsigned g = Component(pixel, format.green);
            const unsigned b = Component(pixel, format.blue);
            *out++ = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
        }
}

struct Root {
    xcb_window_t window;
    int width;
    int height;
    PixelFormat format;
};

// Makes the pages of the image present from the bottom up, while the bands are written from the
// top down: a first write to a page costs more than copying it, and the server's copying leaves
// time for the helper that does this. Writes nothing: only pages not yet there are added.
void MakePresent(const LumImage& image) {
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::uintptr_t kChunk = 64 * kPage;
    const auto first = reinterpret_cast<std::uintptr_t>(image.pixels.data());
    const std::uintptr_t begin = (first + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (first + image.pixels.size()) & ~(kPage - 1);
    for (std::uintptr_t at = end; at >= begin + kChunk; at -= kChunk)
        madvise(reinterpret_cast<void*>(at - kChunk), kChunk, MADV_POPULATE_WRITE);
}

// The band of rows starting at top; the last one ends at the bottom, overlapping the one before.
int BandTop(const Root& root, int band) {
    return std::min(band * kBandRows, root.height - std::min(kBandRows, root.height));
}

// The whole root, band by band. request(band, slot) sends the request of a band; receive(slot)
// waits for its pixels, null when the request failed.
template <typename Request, typename Receive>
LumImage CaptureBands(const Root& root, Request request, Receive receive) {
    const int rows = std::min(kBandRows, root.height);
    const int bands = (root.height + rows - 1) / rows;
    LumImage lum(root.width, root.height);
    for (int band = 0; band < std::min(kInFlight, bands); ++band)
        request(band, band);
    std::thread helper(MakePresent, std::cref(lum));
    bool complete = true;
    for (int band = 0; band < bands && complete; ++band) {
        const int slot = band % kInFlight;
        const std::uint8_t* pixels = receive(slot);
        complete = pixels != nullptr;
        if (!complete)
            continue;
        WriteLum(pixels, root.format, root.width, rows, lum.Row(BandTop(root, band)));
        if (band + kInFlight < bands)
            request(band + kInFlight, slot);
    }
    helper.join();
    return complete ? std::move(lum) : LumImage();
}

// A shared memory segment of kInFlight bands, attached to the server. Never a problem to leave:
// it is marked for removal at once and goes when both sides have let go of it.
class SharedBands {
public:
    SharedBands(xcb_connection_t* connection, std::size_t bandBytes)
        : m_connection(connection), m_bandBytes(bandBytes) {
        const int id = shmget(IPC_PRIVATE, bandBytes * kInFlight, IPC_CREAT | 0600);
        if (id < 0)
            return;
        void* memory = shmat(id, nullptr, 0);
        shmctl(id, IPC_RMID, nullptr);
        if (memory == reinterpret_cast<void*>(-1))
            return;
        m_memory = static_cast<std::uint8_t*>(memory);
        m_segment = xcb_generate_id(connection);
        const Reply<xcb_generic_error_t> error(
            xcb_request_check(connection, xcb_shm_attach_checked(connection, m_segment,
                                                                 static_cast<unsigned>(id), 0)));
        m_attached = error == nullptr;
    }
    ~SharedBands() {
        if (m_attached)
            xcb_shm_detach(m_connection, m_segment);
        if (m_memory != nullptr)
            shmdt(m_memory);
    }
    SharedBands(const SharedBands&) = delete;
    SharedBands& operator=(const SharedBands&) = delete;

    bool Attached() const { return m_attached; }
    xcb_shm_seg_t Segment() const { return m_segment; }
    std::uint32_t Offset(int slot) const { return static_cast<std::uint32_t>(m_bandBytes * slot); }
    const std::uint8_t* Band(int slot) const { return m_memory + Offset(slot); }

private:
    xcb_connection_t* m_connection;
    std::size_t m_bandBytes;
    std::uint8_t* m_memory = nullptr;
    xcb_shm_seg_t m_segment = 0;
    bool m_attached = false;
};

// Through MIT-SHM: the pixels need not cross the socket. Empty when the server cannot share
// memory with us (another host, another IPC namespace).
LumImage CaptureShared(xcb_connection_t* connection, const Root& root) {
    const int rows = std::min(kBandRows, root.height);
    const SharedBands shared(connection, root.format.BytesPerLine(root.width) * rows);
    if (!shared.Attached())
        return {};
    std::array<xcb_shm_get_image_cookie_t, kInFlight> cookies{};
    auto request = [&](int band, int slot) {
        cookies[static_cast<std::size_t>(slot)] = xcb_shm_get_image(
            connection, root.window, 0, static_cast<std::int16_t>(BandTop(root, band)),
            static_cast<std::uint16_t>(root.width), static_cast<std::uint16_t>(rows), ~0u,
            XCB_IMAGE_FORMAT_Z_PIXMAP, shared.Segment(), shared.Offset(slot));
    };
    auto receive = [&](int slot) -> const std::uint8_t* {
        const Reply<xcb_shm_get_image_reply_t> reply(
            xcb_shm_get_image_reply(connection, cookies[static_cast<std::size_t>(slot)], nullptr));
        return reply != nullptr ? shared.Band(slot) : nullptr;
    };
    return CaptureBands(root, request, receive);
}

LumImage CaptureOverSocket(xcb_connection_t* connection, const Root& root) {
    const int rows = std::min(kBandRows, root.height);
    std::array<xcb_get_image_cookie_t, kInFlight> cookies{};
    Reply<xcb_get_image_reply_t> received;
    auto request = [&](int band, int slot) {
        cookies[static_cast<std::size_t>(slot)] = xcb_get_image(
            connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root.window, 0,
            static_cast<std::int16_t>(BandTop(root, band)), static_cast<std::uint16_t>(root.width),
            static_cast<std::uint16_t>(rows), ~0u);
    };
    auto receive = [&](int slot) -> const std::uint8_t* {
        received.reset(
            xcb_get_image_reply(connection, cookies[static_cast<std::size_t>(slot)], nullptr));
        return received != nullptr ? xcb_get_image_data(received.get()) : nullptr;
    };
    return CaptureBands(root, request, receive);
}

} // namespace

Capture CaptureXScreen() {
    int screenNumber = 0;
    const Connection connection = ConnectQuietly(screenNumber);
    if (xcb_connection_has_error(connection.get()))
        return {};
    // Asked now, answered while we look through the setup.
    const auto shm = xcb_shm_query_version(connection.get());
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const Reply<xcb_shm_query_version_reply_t> shmVersion(
        xcb_shm_query_version_reply(connection.get(), shm, nullptr));
    if (screens.rem == 0)
        return {};
    const std::optional<PixelFormat> format = RootFormat(setup, screens.data);
    if (!format)
        return {};
    // The root of the screen spans all its monitors.
    const Root root{screens.data->root, screens.data->width_in_pixels,
                    screens.data->height_in_pixels, *format};
    LumImage image = shmVersion != nullptr ? CaptureShared(connection.get(), root) : LumImage();
    if (image.Empty())
        image = CaptureOverSocket(connection.get(), root);
    if (image.Empty())
        return {};
    return {CaptureOutcome::Captured, std::move(image)};
}
