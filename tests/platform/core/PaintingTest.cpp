// Window pixels and what is presented of them, layered windows and owned regions.
#include "platform/core/GdiInternal.h"
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"
#include "tests/platform/support/Rects.h"

#include <gtest/gtest.h>

using namespace win32;
using vellora::testing::MessageLog;

namespace {

// Draws known colours into windows and reads them back, either from the window's own buffer
// through core::WindowPixels or from the frame the headless desktop holds. MemoryPicture supplies
// the source: a solid bitmap in a memory DC that PaintPicture copies on WM_PAINT, or that a test
// copies itself or hands to UpdateLayeredWindow. Counts of live GDI objects, taken before and
// after, show that paint DCs and window regions are released.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;     // AARRGGBB
constexpr std::uint32_t kHalfRed = 0x80800000; // premultiplied

struct MemoryPicture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // What the DC held at first. It goes back in before the DC is deleted, because a bitmap still
    // selected into a DC cannot be deleted.
    HBITMAP old = nullptr;

    MemoryPicture(int width, int height, std::uint32_t argb) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down, so index 0 is the top left
        // pixel.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // One run over all pixels works because rows of 32-bit pixels need no padding.
        for (int i = 0; i < width * height; ++i)
            static_cast<std::uint32_t*>(bits)[i] = argb;
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryPicture() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// A window procedure that paints the picture at (x, y) for each WM_PAINT.
auto PaintPicture(const MemoryPicture& picture, int x, int y) {
    // The picture is captured by reference, so it must live as long as a window may be painted
    // through this handler.
    return [&picture, x, y](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        // BeginPaint also validates the window; without the pair, WM_PAINT would keep coming.
        HDC dc = BeginPaint(h, &ps);
        BitBlt(dc, x, y, 5, 5, picture.dc, 0, 0, SRCCOPY);
        EndPaint(h, &ps);
        return 0;
    };
}

class PaintingTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    MessageLog log;
};

} // namespace

TEST_F(PaintingTest, PixelsFollowTheClientSizeKeepingWhatWasDrawn) {
    HWND hwnd = log.Create({0, 0, 4, 4}, WS_POPUP | WS_VISIBLE);
    auto pixels = core::WindowPixels(hwnd);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 4);
    EXPECT_EQ(pixels->height, 4);
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(pixels->bits)[0], kWhite);
    reinterpret_cast<std::uint32_t*>(pixels->bits)[0] = kRed;
    // Wider and lower at once: the kept pixels must survive a change of row length.
    MoveWindow(hwnd, 0, 0, 6, 2, TRUE);
    pixels = core::WindowPixels(hwnd);
    EXPECT_EQ(pixels->width, 6);
    // Six pixels of four bytes. The first keeps its red, and the sixth, which is new, is white.
    EXPECT_EQ(pixels->stride, 24);
    const auto* row = reinterpret_cast<std::uint32_t*>(pixels->bits);
    EXPECT_EQ(row[0], kRed);
    EXPECT_EQ(row[5], kWhite);
    DestroyWindow(hwnd);
    EXPECT_FALSE(core::WindowPixels(hwnd));
}

// A window of no width or no height has no pixels: growing into it, shrinking to it and painting
// it must touch none.
TEST_F(PaintingTest, AWindowWithoutWidthOrHeightPaintsNothingAndStaysValid) {
    // Covers growth with one side staying zero, growth from nothing to a real size, and shrinking
    // one side to zero.
    const struct {
        SIZE from;
        SIZE to;
    } kCases[] = {
        {{0, 1}, {0, 5}}, {{1, 0}, {5, 0}}, {{0, 0}, {3, 3}},
        {{4, 4}, {0, 4}}, {{4, 4}, {4, 0}}, {{0, 3}, {2, 3}},
    };
    MemoryPicture red(5, 5, kRed);
    log.handler = PaintPicture(red, 0, 0);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.from.cx << "x" << c.from.cy << " to " << c.to.cx << "x" << c.to.cy);
        HWND hwnd = log.Create({0, 0, c.from.cx, c.from.cy}, WS_POPUP | WS_VISIBLE);
        InvalidateRect(hwnd, nullptr, TRUE);
        // Paints at once if the window has an invalid area, instead of waiting for a message loop.
        // The second call does the same at the new size.
        UpdateWindow(hwnd);
        MoveWindow(hwnd, 0, 0, c.to.cx, c.to.cy, TRUE);
        UpdateWindow(hwnd);
        const auto pixels = core::WindowPixels(hwnd);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, c.to.cx);
        EXPECT_EQ(pixels->height, c.to.cy);
        // Just the targets 3x3 and 2x3 have a pixel to read; the red picture covers it.
        if (c.to.cx > 0 && c.to.cy > 0) {
            EXPECT_EQ(desk.Frame(hwnd).Pixel(0, 0), kRed);
        }
        EXPECT_TRUE(IsWindow(hwnd));
        DestroyWindow(hwnd);
    }
}

TEST_F(PaintingTest, WhatIsDrawnIntoAWindowDcIsPresented) {
    HWND hwnd = log.Create({0, 0, 20, 20}, WS_POPUP | WS_VISIBLE);
    MemoryPicture red(5, 5, kRed);
    log.handler = PaintPicture(red, 10, 10);
    const int dcsBefore = gdi::CountLiveObjects().dcs;
    UpdateWindow(hwnd);
    EXPECT_EQ(gdi::CountLiveObjects().dcs, dcsBefore); // the paint DC is gone again
    headless::Frame frame = desk.Frame(hwnd);
    ASSERT_EQ(frame.Width(), 20);
    // The picture fills 10 to 15 in both directions, so 12 is red and 2 is still white.
    EXPECT_EQ(frame.Pixel(12, 12), kRed);
    EXPECT_EQ(frame.Pixel(2, 2), kWhite);
    // Drawing outside WM_PAINT must reach the screen too, and releasing the DC must bring the
    // count back.
    HDC dc = GetDC(hwnd);
    BitBlt(dc, 0, 0, 5, 5, red.dc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(desk.Frame(hwnd).Pixel(2, 2), kRed);
    EXPECT_EQ(gdi::CountLiveObjects().dcs, dcsBefore);
}

TEST_F(PaintingTest, LayeredWindowsTakeTheirPixelsPlaceAndOpacityFromTheCall) {
    HWND hwnd = log.Create({0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    HWND plain = log.Create();
    MemoryPicture picture(30, 20, kHalfRed);
    const POINT at{300, 200};
    const SIZE size{30, 20};
    const POINT from{0, 0};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 180, AC_SRC_ALPHA};
    // Refused, since this window lacks WS_EX_LAYERED.
    EXPECT_FALSE(
        UpdateLayeredWindow(plain, nullptr, &at, &size, picture.dc, &from, 0, &blend, ULW_ALPHA));
    ASSERT_TRUE(
        UpdateLayeredWindow(hwnd, nullptr, &at, &size, picture.dc, &from, 0, &blend, ULW_ALPHA));
    RECT r{};
    GetWindowRect(hwnd, &r);
    // Place and size come from the call and replace the 10x10 the window was created with: 300 +
    // 30 and 200 + 20.
    EXPECT_EQ(r, (RECT{300, 200, 330, 220}));
    const auto desc = desk.Describe(hwnd);
    EXPECT_TRUE(desc->layered);
    EXPECT_EQ(desc->opacity, 180);
    // The far corner proves the whole picture was taken. The pixel stays as given; the opacity of
    // 180 is kept beside it and not multiplied in.
    EXPECT_EQ(desk.Frame(hwnd).Pixel(29, 19), kHalfRed);
    ASSERT_TRUE(SetLayeredWindowAttributes(hwnd, 0, 90, LWA_ALPHA));
    EXPECT_EQ(desk.Describe(hwnd)->opacity, 90);
}

TEST_F(PaintingTest, AWindowOwnsItsRegionAndDeletesTheOneItReplaces) {
    HWND hwnd = log.Create({0, 0, 100, 100});
    // Counted after creation, so the differences below come from the regions alone.
    const int before = gdi::CountLiveObjects().regions;
    HRGN first = CreateRoundRectRgn(0, 0, 101, 101, 4, 4);
    HRGN second = CreateRectRgn(0, 0, 50, 50);
    ASSERT_TRUE(SetWindowRgn(hwnd, first, TRUE));
    ASSERT_TRUE(SetWindowRgn(hwnd, second, TRUE));
    // Type 0 means the handle no longer names an object: setting the second region deleted the
    // first.
    EXPECT_EQ(GetObjectType(ToGdiObject(first)), 0u);
    EXPECT_EQ(gdi::CountLiveObjects().regions, before + 1);
    EXPECT_EQ(desk.Describe(hwnd)->region.front(), (RECT{0, 0, 50, 50}));
    EXPECT_FALSE(SetWindowRgn(hwnd, first, TRUE)); // a stale region is refused
    DestroyWindow(hwnd);
    // The remaining region goes with its window; the test itself deletes none.
    EXPECT_EQ(gdi::CountLiveObjects().regions, before);
}
