// Bitmaps, memory DCs and the handle table as the program and the toolkit rely on them.
#include "platform/core/GdiInternal.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win32;

namespace {

// A negative height asks for rows stored from the top, a positive one for rows stored from the
// bottom. Fields not set here stay zero, which makes the format uncompressed. The result is null
// when the description is refused; otherwise the caller deletes it.
HBITMAP MakeDib(int width, int height, int bitCount, void** bits = nullptr) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    // Takes the address of the pixels when the caller does not want it, so that CreateDIBSection
    // has somewhere to write it.
    void* unused = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits ? bits : &unused, nullptr, 0);
}

// A memory DC with a bitmap selected, released with the test.
struct SelectedDc {
    // Must stay declared before previous: members are initialised in this order, and the
    // constructor selects into this DC.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP previous;
    explicit SelectedDc(HBITMAP bitmap) : previous(SelectObject(dc, bitmap)) {}
    // The earlier bitmap goes back in before the DC is deleted. The test's bitmap is not owned
    // here; it is merely free to be deleted once this object has left its scope.
    ~SelectedDc() {
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
};

// Rows are stride bytes apart and pixels 4 bytes, so (2, 1) in a bitmap 3 wide lies at 12 + 8 =
// 20. Copying the bytes avoids reading them through a pointer of another type. The bitmap must be
// 32-bit and top-down and the point inside it.
std::uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
    const auto pixels = gdi::BitmapPixels(bitmap);
    std::uint32_t value;
    std::memcpy(&value, pixels->bits + y * pixels->stride + 4 * x, 4);
    return value;
}

// Uses the same offset and has the same preconditions as PixelAt. The value is written as given,
// so for blending the caller must premultiply the colour itself.
void SetPixel(HBITMAP bitmap, int x, int y, std::uint32_t value) {
    const auto pixels = gdi::BitmapPixels(bitmap);
    std::memcpy(pixels->bits + y * pixels->stride + 4 * x, &value, 4);
}

TEST(DibSection, TopDownDescribesItselfWithStableBitsAndStartsBlack) {
    void* bits = nullptr;
    HBITMAP bitmap = MakeDib(3, -2, 32, &bits);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    // The size passed in selects the answer: sizeof BITMAP gives the short description, sizeof
    // DIBSECTION below also gives the header.
    ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    // 3 pixels of 4 bytes make 12, already a multiple of four.
    EXPECT_EQ(bm.bmWidthBytes, 12);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, bits);
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    // The header keeps the sign that says top-down, while bmHeight above is the plain 2. The image
    // size is 12 bytes times 2 rows, 24.
    EXPECT_EQ(dib.dsBmih.biHeight, -2);
    EXPECT_EQ(dib.dsBmih.biSizeImage, 24u);
    EXPECT_EQ(gdi::BitmapPixels(bitmap)->bits, bits);
    EXPECT_EQ(PixelAt(bitmap, 2, 1), 0u);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(DibSection, TwentyFourBitRowsAreAlignedToFourBytes) {
    HBITMAP bitmap = MakeDib(5, 1, 24);
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    // 5 pixels of 3 bytes make 15, rounded up to 16.
    EXPECT_EQ(bm.bmWidthBytes, 16);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    DeleteObject(bitmap);
}

TEST(DibSection, BadDescriptionsGiveNoBitmap) {
    // Compared again at the end, so a refused description must not leave a half-made object in the
    // handle table.
    const int before = gdi::CountLiveObjects().bitmaps;
    EXPECT_EQ(MakeDib(0, 4, 32), nullptr);
    EXPECT_EQ(MakeDib(4, 0, 32), nullptr);
    EXPECT_EQ(MakeDib(4, 4, 8), nullptr);
    // At 4 bytes a pixel one row would take 2^32 bytes and the picture 2^62, so size arithmetic in
    // 32 bits would wrap around to a small number.
    EXPECT_EQ(MakeDib(1 << 30, 1 << 30, 32), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(gdi::CountLiveObjects().bitmaps, before);
}

TEST(DibSection, BottomUpRowsAreStoredFromTheBottom) {
    void* bits = nullptr;
    HBITMAP bottomUp = MakeDib(1, 2, 32, &bits);
    const std::uint32_t firstInMemory = 0xFF112233;
    // The height is positive, so the first row in memory is the bottom one: this colours y = 1,
    // not y = 0.
    std::memcpy(bits, &firstInMemory, 4);
    HBITMAP topDown = MakeDib(1, -2, 32);
    {
        // The inner scope ends both selections before the bitmaps are deleted, because a selected
        // bitmap cannot be deleted.
        SelectedDc from(bottomUp);
        SelectedDc to(topDown);
        ASSERT_TRUE(BitBlt(to.dc, 0, 0, 1, 2, from.dc, 0, 0, SRCCOPY));
    }
    EXPECT_EQ(PixelAt(topDown, 0, 1), firstInMemory);
    EXPECT_EQ(PixelAt(topDown, 0, 0), 0u);
    EXPECT_FALSE(gdi::BitmapPixels(bottomUp)) << "pixel views are top-down only";
    DeleteObject(bottomUp);
    DeleteObject(topDown);
}

TEST(Handles, AStaleHandleIsRefusedEvenWhenItsSlotIsReused) {
    HBITMAP first = CreateBitmap(2, 2, 1, 32, nullptr);
    ASSERT_TRUE(DeleteObject(first));
    // Same size and format as the first, created right after its deletion, which invites reuse of
    // the slot. The handle must differ all the same, or the old one would reach the new bitmap.
    HBITMAP second = CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetObjectType(ToGdiObject(first)), 0u);
    EXPECT_FALSE(DeleteObject(first));
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(first, sizeof bm, &bm), 0);
    EXPECT_EQ(GetObjectType(ToGdiObject(second)), OBJ_BITMAP);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x1234})));
    DeleteObject(second);
}

TEST(Handles, LiveCountsFollowCreationAndDeletionButLeaveStockObjectsOut) {
    // The counts are compared as differences from this point, so objects that already exist in the
    // process do not matter.
    const gdi::LiveObjects before = gdi::CountLiveObjects();
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 4, 4);
    HDC dc = CreateCompatibleDC(nullptr);
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    HGDIOBJ brush = GetStockObject(WHITE_BRUSH);
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    gdi::LiveObjects during = gdi::CountLiveObjects();
    EXPECT_EQ(during.bitmaps, before.bitmaps + 1);
    EXPECT_EQ(during.dcs, before.dcs + 1);
    EXPECT_EQ(during.regions, before.regions + 1);
    EXPECT_EQ(during.brushes, before.brushes);
    // Deleting a stock object reports success and does nothing, as the type check that follows
    // shows.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH) << "stock objects are never deleted";
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc))) << "a DC goes with DeleteDC";
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(region);
    EXPECT_EQ(gdi::CountLiveObjects().total(), before.total());
}

TEST(MemoryDc, StartsWithAOneByOneBitmapAndSelectReturnsThePrevious) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), OBJ_MEMDC);
    HBITMAP initial = reinterpret_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAP bm{};
    ASSERT_NE(GetObjectW(initial, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    // SelectObject hands back what it displaces. Keeping that handle is what lets callers restore
    // the DC before they delete it.
    EXPECT_EQ(SelectObject(dc, bitmap), initial);
    EXPECT_EQ(SelectObject(dc, initial), bitmap);
    EXPECT_TRUE(DeleteDC(dc));
    // The first call ended the handle, so the second is refused.
    EXPECT_FALSE(DeleteDC(dc));
    DeleteObject(bitmap);
}

TEST(MemoryDc, ASelectedBitmapCannotBeDeletedNorSelectedElsewhere) {
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    HBITMAP initial = SelectObject(dc, bitmap);
    EXPECT_FALSE(DeleteObject(bitmap));
    // A bitmap can be in one DC at a time; this refusal leaves it where it is, and it can be
    // selected here once the first DC has let it go.
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    SelectObject(dc, initial);
    EXPECT_NE(SelectObject(other, bitmap), nullptr);
    DeleteDC(other); // deleting the DC lets the bitmap go
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);
}

TEST(DuplicatingABitmap, CreateBitmapIndirectAndBitBltCopySizeFormatAndPixels) {
    HBITMAP source = MakeDib(3, -3, 32);
    SetPixel(source, 1, 2, 0xFF0000FF);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(source, sizeof bm, &bm), 0);
    // The description came from a DIB section, so it carries the address of the source's pixels
    // too. The new bitmap nevertheless has storage of its own, which the changed pixel and the
    // BitBlt below make visible.
    HBITMAP copy = CreateBitmapIndirect(&bm);
    ASSERT_NE(copy, nullptr);
    SetPixel(source, 1, 2, 0xFF00FF00); // only what BitBlt copies counts
    {
        SelectedDc from(source);
        SelectedDc to(copy);
        ASSERT_TRUE(BitBlt(to.dc, 0, 0, bm.bmWidth, bm.bmHeight, from.dc, 0, 0, SRCCOPY));
    }
    BITMAP copied{};
    GetObjectW(copy, sizeof copied, &copied);
    EXPECT_EQ(copied.bmWidth, 3);
    EXPECT_EQ(copied.bmHeight, 3);
    EXPECT_EQ(copied.bmBitsPixel, 32);
    EXPECT_EQ(copied.bmBits, nullptr) << "a device-dependent bitmap shows no bits";
    EXPECT_EQ(PixelAt(copy, 1, 2), 0xFF00FF00u);
    DeleteObject(source);
    DeleteObject(copy);
}

struct BlitCase {
    const char* name;
    // Destination corner, size and source corner, in the order in which BitBlt takes them.
    int x, y, width, height, srcX, srcY;
    // The part that should be written, right and bottom edges excluded. It is stated by hand for
    // each case, so the test does not repeat the clipping arithmetic.
    RECT changed; // in the 4 x 4 destination
};

class BitBltClipping : public testing::TestWithParam<BlitCase> {};

// The source is a 4 x 4 bitmap whose pixel (x, y) holds 0xFF000000 | y << 8 | x.
TEST_P(BitBltClipping, CopiesOnlyWhereBothSidesHavePixels) {
    const BlitCase& c = GetParam();
    HBITMAP source = MakeDib(4, -4, 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(source, x, y, 0xFF000000u | (y << 8) | x);
    HBITMAP target = MakeDib(4, -4, 32);
    {
        SelectedDc from(source);
        SelectedDc to(target);
        // Success is expected in each case, even in NothingLeft, where no pixel remains after
        // clipping.
        ASSERT_TRUE(BitBlt(to.dc, c.x, c.y, c.width, c.height, from.dc, c.srcX, c.srcY, SRCCOPY));
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= c.changed.left && x < c.changed.right && y >= c.changed.top &&
                                y < c.changed.bottom;
            // Maps a target pixel back to its source pixel. In FromOutsideTheSource, (1, 0) comes
            // from x = 1 - 0 - 1 = 0 and y = 0 - 0 + 2 = 2, so it must hold 0xFF000200. Outside
            // the changed part the target keeps its initial 0.
            const std::uint32_t expected =
                inside ? 0xFF000000u | ((y - c.y + c.srcY) << 8) | (x - c.x + c.srcX) : 0u;
            EXPECT_EQ(PixelAt(target, x, y), expected) << "at " << x << "," << y;
        }
    DeleteObject(source);
    DeleteObject(target);
}

// Clipping acts on both sides. PastTheSourceEdge asks for 3 x 3 from (2, 2), but the source ends
// at 4, so 2 x 2 pixels land at (1, 1) and the changed part ends at (3, 3). The last argument puts
// the case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitBltClipping,
    testing::Values(BlitCase{"Whole", 0, 0, 4, 4, 0, 0, {0, 0, 4, 4}},
                    BlitCase{"PastTheDestinationEdge", 2, 3, 4, 4, 0, 0, {2, 3, 4, 4}},
                    BlitCase{"FromLeftOfTheDestination", -1, -2, 4, 4, 0, 0, {0, 0, 3, 2}},
                    BlitCase{"FromOutsideTheSource", 0, 0, 4, 4, -1, 2, {1, 0, 4, 2}},
                    BlitCase{"PastTheSourceEdge", 1, 1, 3, 3, 2, 2, {1, 1, 3, 3}},
                    BlitCase{"NothingLeft", 5, 0, 2, 2, 0, 0, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitBlt, TwentyFourBitSourceBecomesOpaqueAndOnlySrcCopyIsOffered) {
    void* bits = nullptr;
    HBITMAP source = MakeDib(1, -1, 24, &bits);
    const std::uint8_t bgr[3] = {1, 2, 3};
    std::memcpy(bits, bgr, 3);
    HBITMAP target = MakeDib(1, -1, 32);
    {
        SelectedDc from(source);
        SelectedDc to(target);
        // A raster operation other than SRCCOPY fails before anything is written, hence the target
        // pixel that is still 0.
        EXPECT_FALSE(BitBlt(to.dc, 0, 0, 1, 1, from.dc, 0, 0, 0x00EE0086));
        EXPECT_EQ(PixelAt(target, 0, 0), 0u);
        EXPECT_TRUE(BitBlt(to.dc, 0, 0, 1, 1, from.dc, 0, 0, SRCCOPY));
    }
    // The bytes 1, 2, 3 are blue, green and red, which reads as 0x030201. The source has no alpha,
    // so it is filled in as 0xFF.
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFF030201u);
    DeleteObject(source);
    DeleteObject(target);
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapKeepsTheSource) {
    HBITMAP bitmap = MakeDib(4, -1, 32);
    for (int x = 0; x < 4; ++x)
        SetPixel(bitmap, x, 0, 0xFF000000u | x);
    {
        SelectedDc dc(bitmap);
        // Columns 0 to 2 move onto 1 to 3 of the same memory. A plain copy from left to right
        // would read pixels it had just overwritten and spread pixel 0 over the row.
        ASSERT_TRUE(BitBlt(dc.dc, 1, 0, 3, 1, dc.dc, 0, 0, SRCCOPY));
    }
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(bitmap, 2, 0), 0xFF000001u);
    EXPECT_EQ(PixelAt(bitmap, 3, 0), 0xFF000002u);
    DeleteObject(bitmap);
}

TEST(AlphaBlend, BlendsPremultipliedPixelsOverTheDestination) {
    HBITMAP source = MakeDib(2, -1, 32);
    SetPixel(source, 0, 0, 0x80400000); // half-transparent red 0x80, premultiplied
    SetPixel(source, 1, 0, 0x00000000);
    HBITMAP target = MakeDib(2, -1, 32);
    SetPixel(target, 0, 0, 0xFF0000FF);
    SetPixel(target, 1, 0, 0xFF0000FF);
    {
        SelectedDc from(source);
        SelectedDc to(target);
        const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ASSERT_TRUE(AlphaBlend(to.dc, 0, 0, 2, 1, from.dc, 0, 0, 2, 1, perPixel));
        // Unlike BitBlt, which clips, AlphaBlend refuses: columns 1 to 2 are asked for and the
        // source ends after column 1.
        EXPECT_FALSE(AlphaBlend(to.dc, 0, 0, 2, 1, from.dc, 1, 0, 2, 1, perPixel))
            << "a source rectangle outside the source is refused";
    }
    // The source is added to the destination times (255 - 128) / 255. Blue becomes 255 * 127 / 255
    // = 0x7F, red stays 0x40, and alpha is 0x80 + 0x7F = 0xFF.
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFF40007Fu);
    EXPECT_EQ(PixelAt(target, 1, 0), 0xFF0000FFu);
    DeleteObject(source);
    DeleteObject(target);
}

TEST(AlphaBlend, ConstantAlphaAndStretchingByNearestPixel) {
    HBITMAP source = MakeDib(1, -1, 32);
    SetPixel(source, 0, 0, 0xFFFFFFFF);
    HBITMAP target = MakeDib(3, -2, 32);
    {
        SelectedDc from(source);
        SelectedDc to(target);
        // The last field is 0, so the source's own alpha is not used and 51 weighs all four
        // channels: 255 * 51 / 255 = 51 = 0x33. The target starts at 0 and adds nothing. The
        // single source pixel fills the 2 x 2 rectangle at (1, 0), leaving column 0 alone.
        ASSERT_TRUE(AlphaBlend(to.dc, 1, 0, 2, 2, from.dc, 0, 0, 1, 1,
                               BLENDFUNCTION{AC_SRC_OVER, 0, 51, 0}));
    }
    EXPECT_EQ(PixelAt(target, 0, 0), 0u);
    EXPECT_EQ(PixelAt(target, 1, 1), 0x33333333u);
    EXPECT_EQ(PixelAt(target, 2, 0), 0x33333333u);
    DeleteObject(source);
    DeleteObject(target);
}

} // namespace
