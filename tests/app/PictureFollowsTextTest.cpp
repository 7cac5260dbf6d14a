// The picture follows the field while the user types: one build once typing pauses, with the
// field still focused; an emptied field or a text too long for a code shows no earlier code.
#include "support/RunningMainWindow.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <string>

namespace {

using namespace win32;
using namespace std::chrono_literals;

class PictureFollowsText : public vellora::test::RunningMainWindow {
protected:
    // The code the window shows, as a phone would read it from a screenshot.
    std::string ShownCode() {
        const headless::Frame frame = desk->Frame(main);
        const ZXing::ImageView view(frame.Bytes().data(), frame.Width(), frame.Height(),
                                    ZXing::ImageFormat::BGRX);
        const ZXing::Result result =
            ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        return result.isValid() ? result.text() : std::string();
    }
    std::u16string PictureText() {
        std::u16string text;
        desk->Run([&] { text = Window().PictureLabel()->GetText(); });
        return text;
    }
    bool FieldFocused() {
        bool focused = false;
        desk->Run([&] { focused = Window().GetPaintManager().GetFocus() == Window().TextField(); });
        return focused;
    }
    // A text past the capacity of version 40 at level L.
    static std::u16string TooLong() { return std::u16string(2954, u'a'); }
};

TEST_F(PictureFollowsText, TypingBuildsThePictureOnceTheTypingPauses) {
    desk->Type(u"Hel");
    desk->Advance(100ms);
    desk->Type(u"lo");
    desk->Advance(150ms); // 250 ms after the first key, 150 ms after the last
    EXPECT_EQ(Picture(), nullptr) << "built while the user was still typing";
    desk->Advance(100ms);
    ASSERT_NE(Picture(), nullptr);
    EXPECT_EQ(ShownCode(), "Hello");
    EXPECT_TRUE(FieldFocused());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(PictureFollowsText, EditsAfterAClickOnThePictureAreFollowed) {
    desk->Type(u"first");
    desk->Advance(300ms);
    ASSERT_EQ(ShownCode(), "first");
    desk->Click(CentreOf(u"qrcode_img")); // the field keeps the focus
    desk->Type(u"\b");
    desk->Type(u"-second");
    desk->Advance(300ms);
    EXPECT_EQ(ShownCode(), "firs-second");
    EXPECT_TRUE(FieldFocused());
}

TEST_F(PictureFollowsText, LeavingTheFieldBuildsAtOnceAndOnlyOnce) {
    desk->Type(u"left");
    Focus(u"copy_text");
    const HBITMAP built = Picture();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(ShownCode(), "left");
    desk->Advance(500ms);
    EXPECT_EQ(Picture(), built) << "the pause built the same text again";
}

// The picture of an earlier text stays in the image table (copy and save refuse to hand it
// out), but the label shows the skin's picture from the moment the field can have no code.
TEST_F(PictureFollowsText, AFieldWithoutACodeShowsNoEarlierCodeAtOnce) {
    struct Case {
        const char* what;
        std::u16string text;
        std::u16string shownReason;
    } cases[] = {
        {"emptied", u"", u""},
        {"over capacity", TooLong(), std::u16string(MainWnd::kTooLongNotice)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(u"earlier");
        desk->Advance(300ms);
        ASSERT_EQ(ShownCode(), "earlier");
        const HBITMAP earlier = Picture();

        desk->Run([&] {
            Window().TextField()->SetSel(0, -1);
            Window().TextField()->TxSendMessage(WM_CLEAR, 0, 0);
        });
        if (!c.text.empty())
            SetText(c.text);
        EXPECT_EQ(ShownCode(), "") << "before the pause";
        EXPECT_EQ(PictureText(), c.shownReason);
        desk->Advance(300ms);
        EXPECT_EQ(ShownCode(), "") << "after the pause";
        EXPECT_EQ(PictureText(), c.shownReason);
        EXPECT_EQ(Picture(), earlier);
    }
}

TEST_F(PictureFollowsText, TheCodeComesBackWithATextThatFitsAgain) {
    SetText(TooLong());
    desk->Advance(300ms);
    ASSERT_EQ(ShownCode(), "");
    desk->Run([&] { Window().TextField()->SetSel(100, -1); });
    desk->Type(u"\b");
    desk->Advance(300ms);
    EXPECT_EQ(ShownCode(), std::string(100, 'a'));
    EXPECT_EQ(PictureText(), u"");
}

} // namespace
