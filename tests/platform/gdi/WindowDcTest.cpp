// Window DCs: BitBlt and AlphaBlend into a window's client pixels reach the presented frame, on a
// desktop of scale 1 and of scale 2 (each unit two pixels each way), and BitBlt reads them back.
#include "platform/core/GdiInternal.h"
#include "platform/drivers/headless/Desktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace win32;

namespace {

// Paints solid bitmaps into the DC of a 40 x 30 popup window on a headless desktop, then looks at
// what the desktop presents. SolidDib makes the bitmap, MemoryDc keeps it selected as a blit
// source, and UnitOf reads one unit of the frame back. The desktop's scale is the test parameter,
// so coordinates given to GDI are units, while the frame and gdi::DcPixels count pixels. Each test
// releases the window DC before it checks the outcome.
HBITMAP SolidDib(int width, int height, std::uint32_t pixel) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<std::uint32_t*>(bits);
    std::fill(p, p + width * height, pixel);
    return bitmap;
}

// A solid bitmap of its own selected into a memory DC; both go with it.
struct MemoryDc {
    MemoryDc(int width, int height, std::uint32_t pixel)
        : bitmap(SolidDib(width, height, pixel)), dc(CreateCompatibleDC(nullptr)),
          initial(SelectObject(dc, bitmap)) {}
    // GDI does not delete a bitmap that is selected into a DC, so the initial one goes back in
    // first.
    ~MemoryDc() {
        SelectObject(dc, initial);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Members are initialised in this order: the selection needs both the bitmap and the DC to
    // exist.
    HBITMAP bitmap;
    HDC dc;
    HBITMAP initial;
};

headless::DesktopOptions Scaled(int scale) {
    headless::DesktopOptions options;
    options.scale = scale;
    return options;
}

class WindowDc : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = u"GdiTestWnd";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, u"GdiTestWnd", u"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
    }
    void TearDown() override { DestroyWindow(m_hwnd); }

    // Every pixel of the unit at (x, y) of the presented frame, when they are all alike.
    std::optional<std::uint32_t> UnitOf(int x, int y) {
        const headless::Frame frame = m_desk.FrameOf(m_hwnd);
        const int s = GetParam();
        EXPECT_EQ(frame.Width(), 40 * s);
        EXPECT_EQ(frame.Height(), 30 * s);
        // At scale 2 unit (39, 29) is pixels 78..79 by 58..59. A mixed unit gives nullopt, which
        // is unequal to every colour: EXPECT_EQ fails on it, EXPECT_NE passes.
        const std::uint32_t first = frame.Pixel(x * s, y * s);
        for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx)
                if (frame.Pixel(x * s + dx, y * s + dy) != first)
                    return std::nullopt;
        return first;
    }

    // Being a member, the desktop exists before SetUp makes the window and outlives its
    // destruction in TearDown.
    headless::Desktop m_desk{Scaled(GetParam())};
    HWND m_hwnd = nullptr;
};

TEST_P(WindowDc, BitBltIntoAWindowDcIsClippedToTheClientAndPresented) {
    const MemoryDc red(20, 20, 0xFFFF0000);
    HDC window = GetDC(m_hwnd);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(window)), OBJ_DC);
    EXPECT_EQ(SelectObject(window, red.bitmap), nullptr) << "a window DC takes no bitmap";
    // The target spans units 30..49 by 20..39, of which only 30..39 by 20..29 lie in the client.
    ASSERT_TRUE(BitBlt(window, 30, 20, 20, 20, red.dc, 0, 0, SRCCOPY));
    const auto pixels = gdi::DcPixels(window);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 40 * GetParam());
    EXPECT_EQ(pixels->height, 30 * GetParam());
    ReleaseDC(m_hwnd, window);
    EXPECT_EQ(UnitOf(39, 29), 0xFFFF0000u);
    EXPECT_EQ(UnitOf(30, 20), 0xFFFF0000u);
    EXPECT_NE(UnitOf(29, 20), 0xFFFF0000u);
}

TEST_P(WindowDc, AlphaBlendIntoAWindowDcBlendsWithWhatIsThere) {
    const MemoryDc white(40, 30, 0xFFFFFFFF);
    const MemoryDc halfBlack(1, 1, 0x80000000);
    HDC window = GetDC(m_hwnd);
    BitBlt(window, 0, 0, 40, 30, white.dc, 0, 0, SRCCOPY);
    // The source is premultiplied black with alpha 128, stretched from one pixel to 10 x 10. Over
    // white each colour becomes 0 + 255 * (255 - 128) / 255 = 127, or 0x7F, and alpha 128 + 127 =
    // 255.
    ASSERT_TRUE(AlphaBlend(window, 0, 0, 10, 10, halfBlack.dc, 0, 0, 1, 1,
                           BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    ReleaseDC(m_hwnd, window);
    EXPECT_EQ(UnitOf(9, 9), 0xFF7F7F7Fu);
    EXPECT_EQ(UnitOf(10, 5), 0xFFFFFFFFu);
}

TEST_P(WindowDc, BitBltFromAWindowDcReadsEachUnitsPixel) {
    const MemoryDc blue(5, 5, 0xFF0000FF);
    const MemoryDc copy(40, 30, 0);
    HDC window = GetDC(m_hwnd);
    BitBlt(window, 3, 4, 5, 5, blue.dc, 0, 0, SRCCOPY);
    ASSERT_TRUE(BitBlt(copy.dc, 0, 0, 40, 30, window, 0, 0, SRCCOPY));
    ReleaseDC(m_hwnd, window);
    const auto pixels = gdi::BitmapPixels(copy.bitmap);
    ASSERT_TRUE(pixels);
    const auto at = [&](int x, int y) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, pixels->bits + y * pixels->stride + 4 * x, 4);
        return pixel;
    };
    // Five units from (3, 4) end at (7, 8); columns 2 and 8 are the first ones outside.
    EXPECT_EQ(at(3, 4), 0xFF0000FFu);
    EXPECT_EQ(at(7, 8), 0xFF0000FFu);
    EXPECT_NE(at(8, 8), 0xFF0000FFu);
    EXPECT_NE(at(2, 4), 0xFF0000FFu);
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowDc, testing::Values(1, 2));

} // namespace
