// MainWnd::BuildQrImage in the running program: the picture, its table entry, the label, and
// what a failed build leaves.
#include "app/MainWnd.h"
#include "app/ProgramEntry.h"

#include "toolkit/accessibility/ControlAccessible.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/ImageCache.h"

#include "platform/core/GdiInternal.h"
#include "platform/core/Resources.h"
#include "platform/drivers/headless/Desktop.h"
#include "resources/EmbeddedResources.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace win32;
using headless::Desktop;

// The key of the picture in the paint manager's image table. The label's background image has to
// be this same string, which is how the label comes to draw the table's bitmap.
constexpr std::u16string_view kCacheName = u"MainWnd_bkimg.bmp";

// What the window shows of its picture.
struct PictureState {
    // Both handles are borrowed: nothing here deletes them, so a saved state can outlive the
    // bitmap it names.
    HBITMAP current = nullptr;
    HBITMAP tableEntry = nullptr;
    std::u16string labelImage;
    // Compares handle values, not pixels. A rebuilt picture with the same content but a new handle
    // counts as a change, which is what the failure tests rely on.
    bool operator==(const PictureState&) const = default;
};

class BuildQrImageTest : public ::testing::Test {
protected:
    // ClearAll has to come before RegisterEmbeddedResources, or it would drop the entries just
    // registered, and both come before the program starts.
    void SetUp() override {
        DuiLib::ResetForTests();
        resources::ClearAll();
        RegisterEmbeddedResources();
        m_desk.Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
        m_main = m_desk.FindWindow(u"MainWnd");
        ASSERT_NE(m_main, nullptr);
        // The user data is read as a CWindowWnd pointer first; dynamic_cast then finds the MainWnd
        // behind it, or gives null for another type, which the next assertion catches.
        m_window = dynamic_cast<MainWnd*>(
            reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(m_main, GWLP_USERDATA)));
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when there may be no window to
        // close. The window closes before the resources and the toolkit state are cleared.
        if (m_main)
            m_desk.Close(m_main);
        resources::ClearAll();
        DuiLib::ResetForTests();
    }

    // Sets the field's text and builds, on the program's side.
    void Build(std::u16string_view text) {
        m_desk.Run([&] {
            m_window->TextField()->SetText(text);
            m_window->BuildQrImage();
        });
    }
    PictureState State() {
        PictureState state;
        // One Run call reads all three values, so they belong to the same moment. A missing table
        // entry is reported as a null bitmap.
        m_desk.Run([&] {
            state.current = m_window->CurrentPicture();
            const DuiLib::CachedImage* entry = m_window->GetPaintManager().GetImage(kCacheName);
            state.tableEntry = entry ? entry->bitmap : nullptr;
            state.labelImage = m_window->PictureLabel()->GetBkImage();
        });
        return state;
    }
    // Reads the current picture back with ZXing and returns the raw bytes of the code. The two
    // marker strings let a failed comparison tell a missing picture from an unreadable one.
    std::string DecodedPicture() {
        const auto pixels = gdi::BitmapPixels(State().current);
        if (!pixels)
            return "<no picture>";
        const ZXing::Result result =
            ZXing::ReadBarcode(ZXing::ImageView(pixels->bits, pixels->width, pixels->height,
                                                ZXing::ImageFormat::BGRX, pixels->stride),
                               ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        return result.isValid() ? std::string(result.bytes().begin(), result.bytes().end())
                                : "<no code>";
    }

    Desktop m_desk;
    HWND m_main = nullptr;
    MainWnd* m_window = nullptr;
};

TEST_F(BuildQrImageTest, BeforeAnyBuildThereIsNoPicture) {
    const PictureState state = State();
    EXPECT_EQ(state.current, nullptr);
    EXPECT_EQ(state.tableEntry, nullptr);
}

TEST_F(BuildQrImageTest, ABuildShowsTheFieldsCodeThroughTheTableEntryAndTheLabel) {
    Build(u"第一行\r\nsecond line");
    const PictureState state = State();
    ASSERT_NE(state.current, nullptr);
    EXPECT_EQ(state.tableEntry, state.current);
    EXPECT_EQ(state.labelImage, kCacheName);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(state.current, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 500);
    EXPECT_EQ(bm.bmHeight, 500);
    // The escapes are the UTF-8 bytes of the first line, three for each of its three characters.
    // CR and LF must both survive.
    EXPECT_EQ(DecodedPicture(), "\xE7\xAC\xAC\xE4\xB8\x80\xE8\xA1\x8C\r\nsecond line");
}

TEST_F(BuildQrImageTest, RepeatedBuildsKeepExactlyOnePictureAlive) {
    Build(u"same text");
    const PictureState first = State();
    // The baseline is taken after the first build, so objects made once and kept do not look like
    // a leak.
    const gdi::LiveObjects afterFirst = gdi::CountLiveObjects();
    std::vector<HBITMAP> earlier{first.current};
    // The counters are exact: twenty builds show a leak of one object per build as well as more.
    for (int i = 0; i < 20; ++i) {
        Build(u"same text");
        earlier.push_back(State().current);
    }
    const PictureState last = State();
    EXPECT_EQ(last.tableEntry, last.current);
    EXPECT_EQ(last.labelImage, kCacheName);
    EXPECT_EQ(gdi::CountLiveObjects().bitmaps, afterFirst.bitmaps);
    EXPECT_EQ(gdi::CountLiveObjects().total(), afterFirst.total());
    EXPECT_EQ(Gdiplus::CountLiveObjects().images, 0);
    EXPECT_EQ(Gdiplus::CountLiveObjects().graphics, 0);
    // The list holds 21 handles, one from the first build and 20 from the loop. The last is the
    // live picture, so it is taken off and the other 20 must be dead.
    earlier.pop_back();
    for (HBITMAP old : earlier)
        ASSERT_EQ(GetObjectType(ToGdiObject(old)), 0u) << "an earlier picture is still alive";
    EXPECT_EQ(DecodedPicture(), "same text");
}

// The table keeps the last picture built; the label shows the skin's picture instead, so that no
// code of another text is on the screen.
TEST_F(BuildQrImageTest, AFailedBuildKeepsThePictureInTheTableButNoLongerShowsIt) {
    Build(u"keep me");
    PictureState before = State();
    before.labelImage = u"";
    const gdi::LiveObjects liveBefore = gdi::CountLiveObjects();
    Build(u"");
    EXPECT_EQ(State(), before) << "empty field";
    Build(std::u16string(2954, u'a'));
    EXPECT_EQ(State(), before) << "over the version-40 capacity";
    EXPECT_EQ(gdi::CountLiveObjects().total(), liveBefore.total());

    // With the GDI quota used up, the decoded picture cannot be made.
    std::vector<HBITMAP> filler;
    m_desk.Run([&] {
        while (HBITMAP b = CreateBitmap(1, 1, 1, 32, nullptr))
            filler.push_back(b);
    });
    Build(u"another text");
    m_desk.Run([&] {
        for (HBITMAP b : filler)
            DeleteObject(b);
    });
    EXPECT_EQ(State(), before) << "no GDI objects left";
    EXPECT_EQ(gdi::CountLiveObjects().total(), liveBefore.total());
    EXPECT_EQ(Gdiplus::CountLiveObjects().images, 0);
    EXPECT_EQ(DecodedPicture(), "keep me");
}

TEST_F(BuildQrImageTest, WithoutGdiplusTheBuildFailsCleanly) {
    Build(u"before");
    PictureState before = State();
    before.labelImage = u"";
    int starts = 0;
    m_desk.Run([&] {
        // Take GDI+ away as if every label were gone, build, and start it again as many times.
        starts = Gdiplus::GdiplusStartCount();
        for (int i = 0; i < starts; ++i)
            Gdiplus::GdiplusShutdown(0);
        m_window->TextField()->SetText(u"after");
        m_window->BuildQrImage();
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        for (int i = 0; i < starts; ++i)
            Gdiplus::GdiplusStartup(&token, &input, nullptr);
    });
    EXPECT_GT(starts, 0) << "the picture label starts GDI+";
    EXPECT_EQ(State(), before);
}

// What assistive technology reads of the picture: the text it encodes, or why that is not the
// field's text.
TEST_F(BuildQrImageTest, ThePicturesDescriptionIsItsTextOrSaysWhyNot) {
    const std::u16string skin(MainWnd::kSkinPictureDescription);
    const std::u16string tooLong(MainWnd::kTooLongNotice);
    const struct {
        std::u16string text;
        std::u16string description;
    } steps[] = {
        {u"abc", u"abc"},
        {u"", skin},                           // nothing to encode: the skin's picture shows
        {std::u16string(8000, u'x'), tooLong}, // too long for a code: the reason shows
        {u"第二", u"第二"},
    };
    std::u16string description;
    m_desk.Run([&] { description = m_window->PictureLabel()->GetAccessible().Description(); });
    EXPECT_EQ(description, MainWnd::kSkinPictureDescription);
    for (const auto& step : steps) {
        Build(step.text);
        m_desk.Run([&] { description = m_window->PictureLabel()->GetAccessible().Description(); });
        EXPECT_EQ(description, step.description) << step.text.size();
    }
    // Typed but not yet built: the picture still holds the old text, and says so.
    m_desk.Run([&] {
        m_window->TextField()->SetText(u"第三");
        description = m_window->PictureLabel()->GetAccessible().Description();
    });
    EXPECT_EQ(description, std::u16string(MainWnd::kStalePictureDescription) + u"第二");
}

} // namespace
