// The clipboard: who may open it, what it owns, and what other programs put there.
#include "platform/core/GdiInternal.h"
#include "platform/core/Pixels.h"
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win32;
using vellora::testing::MessageLog;

namespace {

// The tests play both sides of the clipboard: the program's side through the Win32 calls, and
// other programs through a headless desktop that reads the content, supplies its own or holds the
// clipboard. A put goes open, empty, set, close, and the desktop counts the change only at the
// close. Text and bitmaps travel as handles, so ownership is checked through them: a text block of
// size 0 has been freed, and the live bitmap count is compared with one taken before the test.
HGLOBAL TextBlock(std::u16string_view text) {
    // One more unit than the text leaves room for the NUL, at two bytes a unit: u"x" asks for (1 +
    // 1) * 2 = 4 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    auto* p = static_cast<WCHAR*>(GlobalLock(block));
    text.copy(p, text.size());
    p[text.size()] = u'\0';
    GlobalUnlock(block);
    return block;
}

// The pixels are written straight into the memory of a DIB section, with no device context. The
// caller owns the bitmap until SetClipboardData accepts it.
HBITMAP SolidBitmap(int width, int height, std::uint32_t bgra) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so the bitmap is one run of width * height values, 12
    // for a 4 by 3 bitmap.
    for (int i = 0; i < width * height; ++i)
        pixels[i] = bgra;
    return bitmap;
}

class ClipboardTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    MessageLog log;
    HWND hwnd = nullptr;
    int bitmapsBefore = 0;

    void SetUp() override {
        hwnd = log.Create();
        // Counted after the window exists, so the tests compare differences and do not depend on
        // bitmaps made by the setup.
        bitmapsBefore = gdi::CountLiveObjects().bitmaps;
    }
};

} // namespace

TEST_F(ClipboardTest, TextPutByTheProgramIsWhatOthersRead) {
    ASSERT_TRUE(OpenClipboard(hwnd));
    // Emptying is what makes hwnd the owner, which GetClipboardOwner confirms after the close.
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = TextBlock(u"line one\r\n二");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    EXPECT_EQ(desk.ClipboardChanges(), 0); // told once it is closed
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(desk.ClipboardChanges(), 1);
    EXPECT_EQ(desk.ClipboardText(), u"line one\r\n二");
    EXPECT_EQ(GetClipboardOwner(), hwnd);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    // The clipboard owns the block: the program reads it back, it does not free it.
    ASSERT_TRUE(OpenClipboard(hwnd));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), block);
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(GlobalSize(block), 0u); // freed by the clipboard
    EXPECT_EQ(desk.ClipboardText(), std::nullopt);
}

// Both kinds of holder are tried: another window of this program, then another program.
TEST_F(ClipboardTest, OpeningFailsWhileAnotherWindowOrProgramHoldsIt) {
    HWND other = log.Create();
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_FALSE(OpenClipboard(hwnd));
    EXPECT_TRUE(OpenClipboard(other)); // the holder itself may
    // One close ends the hold although the window opened twice. If opens were counted, hwnd could
    // not open it below.
    CloseClipboard();
    desk.HoldClipboard(true);
    EXPECT_FALSE(OpenClipboard(hwnd));
    desk.HoldClipboard(false);
    EXPECT_TRUE(OpenClipboard(hwnd));
    // A window destroyed while holding it lets it go.
    DestroyWindow(hwnd);
    EXPECT_TRUE(OpenClipboard(other));
    CloseClipboard();
}

TEST_F(ClipboardTest, DataIsRefusedUnlessTheClipboardIsOpenedByAWindowWithFitData) {
    HGLOBAL block = TextBlock(u"x");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    // Opening without a window succeeds, but emptying then leaves the clipboard without an owner,
    // and data is refused.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr); // no owner to hold it
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(hwnd));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_BITMAP, block), nullptr); // not a bitmap
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, reinterpret_cast<HANDLE>(0x1234)), nullptr);
    CloseClipboard();
    // GlobalFree returns null on success, so none of the refused calls took or freed the block.
    EXPECT_EQ(GlobalFree(block), nullptr); // still the caller's
    // Two sessions emptied the clipboard and closed it. Each counts as a change although no data
    // was stored, while the attempt without opening counts for nothing.
    EXPECT_EQ(desk.ClipboardChanges(), 2);
}

TEST_F(ClipboardTest, ABitmapBelongsToTheClipboardUntilReplaced) {
    ASSERT_TRUE(OpenClipboard(hwnd));
    EmptyClipboard();
    HBITMAP first = SolidBitmap(4, 3, 0xFF0000FF);
    HBITMAP second = SolidBitmap(2, 2, 0xFF00FF00);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, first), first);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, second), second);
    EXPECT_EQ(GetObjectType(ToGdiObject(first)), 0u); // the replaced one is deleted
    CloseClipboard();
    // Two bitmaps were made and one was deleted on replacement, so the clipboard holds exactly one
    // more than before.
    EXPECT_EQ(gdi::CountLiveObjects().bitmaps, bitmapsBefore + 1);
    const auto image = desk.ClipboardImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 2);
    EXPECT_EQ(image->Pixel(1, 1), 0xFF00FF00u);
    // Others get it as PNG.
    const auto png = host::ClipboardData(CF_BITMAP);
    ASSERT_TRUE(png);
    // The PNG signature is 8 bytes long, so a real picture is larger, and the comparison of its
    // first 4 bytes stays inside the data.
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ(std::memcmp(png->data(), "\x89PNG", 4), 0);
}

TEST_F(ClipboardTest, ForeignContentIsConvertedAndHeldOnlyWhileOpen) {
    desk.SetForeignClipboardText(u"外来 text");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    ASSERT_TRUE(OpenClipboard(hwnd));
    HGLOBAL block = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u); // 7 units and the NUL
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GlobalLock(block))), u"外来 text");
    GlobalUnlock(block);
    // Asking again while the clipboard is open gives the same block, not a second conversion.
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), block);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    CloseClipboard();
    // The converted block lives only until the close, so a reader must copy the text before then,
    // as the string above does.
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(desk.ClipboardChanges(), 0); // reading changes nothing
}

TEST_F(ClipboardTest, AForeignPictureArrivesAsABitmapOfTheClipboard) {
    std::vector<std::uint8_t> bgra{0, 0, 255, 255, 0, 255, 0, 255}; // red, green
    // The last number is the length of a row in bytes: 2 pixels of 4 bytes each.
    const auto png = pixels::EncodePng({bgra.data(), 2, 1, 8});
    ASSERT_TRUE(png);
    desk.SetForeignClipboardImage(*png);
    ASSERT_TRUE(OpenClipboard(hwnd));
    auto bitmap = reinterpret_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_GT(GetObjectW(bitmap, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 1);
    CloseClipboard();
    // The bitmap made for the reader is deleted at the close, so the count is back where it
    // started.
    EXPECT_EQ(gdi::CountLiveObjects().bitmaps, bitmapsBefore);
}

TEST_F(ClipboardTest, TakingTheClipboardOutsideDropsWhatTheProgramHeld) {
    OpenClipboard(hwnd);
    EmptyClipboard();
    // The only handle is passed on at once, so the clipboard alone can delete this bitmap.
    SetClipboardData(CF_BITMAP, SolidBitmap(1, 1, 0xFFFFFFFF));
    CloseClipboard();
    // The program makes no call here: the change outside is enough to free its bitmap and end its
    // ownership.
    desk.SetForeignClipboardText(u"theirs");
    EXPECT_EQ(gdi::CountLiveObjects().bitmaps, bitmapsBefore);
    EXPECT_EQ(desk.ClipboardText(), u"theirs");
    EXPECT_EQ(GetClipboardOwner(), nullptr);
}
