// Window DCs: BitBlt and AlphaBlend into a window's client pixels reach the presented frame.
#include "platform/core/GdiInternal.h"
#include "platform/drivers/headless/Desktop.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win32;

namespace {

// The height is negated to store rows from the top. Rows of 32-bit pixels need no padding, so the
// whole picture can be filled as one run of width * height values. The caller deletes the bitmap.
HBITMAP SolidDib(int width, int height, std::uint32_t pixel) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<std::uint32_t*>(bits);
    std::fill(p, p + width * height, pixel);
    return bitmap;
}

// The desktop is a member, so it exists before SetUp creates the window and is still there when
// TearDown destroys it.
class WindowDc : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = u"GdiTestWnd";
        RegisterClassW(&wc);
        // A popup without a frame has a client area as large as the window, so client and frame
        // coordinates agree in the tests: 40 x 30 from (0, 0). It must be visible for its frame to
        // be looked at.
        m_hwnd = CreateWindowExW(0, u"GdiTestWnd", u"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
    }
    void TearDown() override { DestroyWindow(m_hwnd); }

    headless::Desktop m_desk;
    HWND m_hwnd = nullptr;
};

TEST_F(WindowDc, BitBltIntoAWindowDcIsClippedToTheClientAndPresented) {
    HBITMAP red = SolidDib(20, 20, 0xFFFF0000);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP initial = SelectObject(memory, red);
    HDC window = GetDC(m_hwnd);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(window)), OBJ_DC);
    EXPECT_EQ(SelectObject(window, red), nullptr) << "a window DC takes no bitmap";
    // 20 x 20 pixels from (30, 20) would reach (50, 40). The client ends at (40, 30), so 10 x 10
    // remain, and the call still succeeds.
    ASSERT_TRUE(BitBlt(window, 30, 20, 20, 20, memory, 0, 0, SRCCOPY));
    const auto pixels = gdi::DcPixels(window);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 40);
    EXPECT_EQ(pixels->height, 30);
    ReleaseDC(m_hwnd, window);
    const headless::Frame frame = m_desk.FrameOf(m_hwnd);
    // The last client pixel and the first one written are both red, while the pixel just left of
    // the copy is not, which fixes the edges of the clipped area.
    EXPECT_EQ(frame.Pixel(39, 29), 0xFFFF0000u);
    EXPECT_EQ(frame.Pixel(30, 20), 0xFFFF0000u);
    EXPECT_NE(frame.Pixel(29, 20), 0xFFFF0000u);
    // The bitmap has to leave the DC first, or it could not be deleted.
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(red);
}

TEST_F(WindowDc, AlphaBlendIntoAWindowDcBlendsWithWhatIsThere) {
    HBITMAP white = SolidDib(40, 30, 0xFFFFFFFF);
    // Black at half alpha is already premultiplied, since its colour channels are 0.
    HBITMAP halfBlack = SolidDib(1, 1, 0x80000000);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP initial = SelectObject(memory, white);
    HDC window = GetDC(m_hwnd);
    // Gives the blend a known white background to work on.
    BitBlt(window, 0, 0, 40, 30, memory, 0, 0, SRCCOPY);
    SelectObject(memory, halfBlack);
    ASSERT_TRUE(AlphaBlend(window, 0, 0, 10, 10, memory, 0, 0, 1, 1,
                           BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    ReleaseDC(m_hwnd, window);
    const headless::Frame frame = m_desk.FrameOf(m_hwnd);
    // White is weighted by (255 - 128) / 255, giving 127 = 0x7F in each colour. Alpha adds up to
    // 0x80 + 0x7F = 0xFF. The pixel at x = 15 lies outside the blended 10 x 10 and stays white.
    EXPECT_EQ(frame.Pixel(5, 5), 0xFF7F7F7Fu);
    EXPECT_EQ(frame.Pixel(15, 5), 0xFFFFFFFFu);
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(white);
    DeleteObject(halfBlack);
}

} // namespace
