// The export commands: the text and a copy of the picture to the clipboard, the picture to a
// PNG file through the save dialog.
#include "app/ClipboardExport.h"

#include "support/RunningMainWindow.h"

#include "platform/core/Overrides.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using namespace win32;
namespace fs = std::filesystem;
using Texts = std::vector<std::u16string>;

// Drives the export commands in a running main window on the headless desktop: a test sets the
// field's text, clicks a button, then looks at the clipboard, the recorded save dialogs, the
// scratch folder and the notices. The fixture gives each test an empty folder, and two
// parameterised suites build on it, one for saves that write no file and one for text too long for
// a code. Direct calls into the window and the clipboard go through desk->Run. The last test needs
// no window and starts GDI+ itself.
class ClipboardExport : public vellora::test::RunningMainWindow {
protected:
    void SetUp() override {
        RunningMainWindow::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders; a folder left under the same id is removed first.
        folder = fs::temp_directory_path() / ("vellora-export-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // Drops the fixed clock that the save test sets, so that it cannot reach the next test.
        overrides::SetLocalTime(std::nullopt);
        fs::remove_all(folder);
        RunningMainWindow::TearDown();
    }

    // The text of the QR code in the clipboard's picture.
    std::string ClipboardCode() {
        // No picture and a picture without a readable code both give an empty string, so a
        // comparison with the expected text fails for either.
        const auto image = desk->ClipboardImage();
        if (!image)
            return {};
        // No stride is passed, so the rows must follow each other without padding, four bytes to a
        // pixel.
        const ZXing::ImageView view(image->Bytes().data(), image->Width(), image->Height(),
                                    ZXing::ImageFormat::BGRX);
        const ZXing::Result result =
            ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        return result.isValid() ? result.text() : std::string();
    }

    // Widens each byte to one UTF-16 unit, which keeps the path intact only as long as it is
    // ASCII.
    static std::u16string Path(const fs::path& path) {
        const std::string bytes = path.string();
        return std::u16string(bytes.begin(), bytes.end());
    }

    fs::path folder;
};

TEST_F(ClipboardExport, CopyTextPutsTheLinesWithCrLfInABlockOfTwoNPlusTwoBytes) {
    SetText(u"line one\r\nline two");
    const std::u16string text = Text();
    // The field itself must hold CR LF, or the comparison with the clipboard would say nothing
    // about line ends.
    ASSERT_NE(text.find(u"\r\n"), std::u16string::npos);
    ClickButton(u"copy_text");
    EXPECT_EQ(desk->ClipboardText(), text);
    SIZE_T bytes = 0;
    // Starts as something other than the terminator, so that the check below fails if the block
    // was never read.
    char16_t last = u'x';
    desk->Run([&] {
        // A failed assertion leaves only the lambda; the checks after it still run and fail on the
        // starting values.
        ASSERT_TRUE(OpenClipboard(nullptr));
        const HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
        bytes = GlobalSize(block);
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(block))) {
            last = chars[text.size()];
            GlobalUnlock(block);
        }
        CloseClipboard();
    });
    // Two bytes for each UTF-16 unit and two for the terminator: the 18 units of "line one", CR LF
    // and "line two" make 38 bytes.
    EXPECT_EQ(bytes, 2 * text.size() + 2);
    EXPECT_EQ(last, u'\0');
    EXPECT_EQ(Notices(), Texts{u"文本复制成功"});
}

TEST_F(ClipboardExport, ClipboardHeldByAnotherProgramChangesNothingAndShowsNoNotice) {
    SetText(u"Vellora");
    desk->SetForeignClipboardText(u"theirs");
    // Read after the other program's text is in place, so that only a change made by the two
    // commands would count.
    const int changes = desk->ClipboardChanges();
    desk->HoldClipboard(true);
    ClickButton(u"copy_text");
    ClickButton(u"copy_img");
    desk->HoldClipboard(false);
    EXPECT_EQ(desk->ClipboardChanges(), changes);
    EXPECT_EQ(desk->ClipboardText(), u"theirs");
    EXPECT_EQ(Notices(), Texts{});
}

TEST_F(ClipboardExport, CopyImageRebuildsFromTheFieldAndHandsOverAFreshCopyEachTime) {
    // No focus change has built a picture of this text.
    SetText(u"first text");
    // With no picture beforehand, the code found on the clipboard can only come from a build made
    // by the command.
    EXPECT_EQ(Picture(), nullptr);
    ClickButton(u"copy_img");
    EXPECT_EQ(ClipboardCode(), "first text");
    EXPECT_EQ(Notices(), Texts{u"图片复制成功"});

    // A picture of the first text exists by now; a command that reused it would put "first text"
    // on the clipboard again.
    SetText(u"second text");
    ClickButton(u"copy_img");
    EXPECT_EQ(ClipboardCode(), "second text");
    HANDLE onClipboard = nullptr;
    HBITMAP picture = nullptr;
    std::u16string labelImage;
    desk->Run([&] {
        ASSERT_TRUE(OpenClipboard(nullptr));
        onClipboard = GetClipboardData(CF_BITMAP);
        CloseClipboard();
        picture = Window().CurrentPicture();
        labelImage = Window().PictureLabel()->GetBkImage();
    });
    ASSERT_NE(picture, nullptr);
    // The clipboard owns the bitmap it is given, while the window goes on using and replacing its
    // own, so the two handles must differ.
    EXPECT_NE(onClipboard, reinterpret_cast<HANDLE>(picture));
    BITMAP info{};
    ASSERT_EQ(GetObjectW(picture, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 500);
    EXPECT_EQ(labelImage, u"MainWnd_bkimg.bmp");
}

TEST_F(ClipboardExport, DuplicateBitmapCopiesSizeAndFormatAndLeavesNoDeviceContext) {
    SetText(u"pixels");
    ClickButton(u"copy_img");
    desk->Run([&] {
        const HBITMAP source = Window().CurrentPicture();
        ASSERT_NE(source, nullptr);
        // Counted once the picture exists, so that DuplicateBitmap alone accounts for the
        // difference.
        const gdi::LiveObjects before = gdi::CountLiveObjects();
        const HBITMAP copy = DuplicateBitmap(source);
        ASSERT_NE(copy, nullptr);
        // One new bitmap, and no device context left behind.
        EXPECT_EQ(gdi::CountLiveObjects().bitmaps, before.bitmaps + 1);
        EXPECT_EQ(gdi::CountLiveObjects().dcs, before.dcs);
        BITMAP a{};
        BITMAP b{};
        GetObjectW(source, sizeof(a), &a);
        GetObjectW(copy, sizeof(b), &b);
        EXPECT_EQ(b.bmWidth, a.bmWidth);
        EXPECT_EQ(b.bmHeight, a.bmHeight);
        EXPECT_EQ(b.bmBitsPixel, a.bmBitsPixel);
        EXPECT_EQ(b.bmPlanes, a.bmPlanes);
        // The copy belongs to the caller, who must delete it or hand it on.
        DeleteObject(copy);
    });
}

TEST_F(ClipboardExport, SaveProposesTheTimedNameAndWritesPngWhateverTheExtension) {
    // Month, day, hour, minute and second have one digit each, so the expected name shows the zero
    // padding: 3 becomes 03 and 8 becomes 08. The 999 milliseconds must not round the second up
    // from 06 to 07.
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDayOfWeek = 2;
    time.wDay = 5;
    time.wHour = 8;
    time.wMinute = 7;
    time.wSecond = 6;
    time.wMilliseconds = 999;
    overrides::SetLocalTime(time);
    SetText(u"save me");
    ClickButton(u"copy_img"); // builds the picture
    (void)Notices();
    // After four seconds the notice of the copy has gone, and the last check finds only the one of
    // the save.
    desk->Advance(std::chrono::seconds(4));

    // The name asks for a bitmap; the signature check below shows that PNG is written all the
    // same.
    const fs::path target = folder / "picture.bmp";
    desk->AnswerSaveDialog(Path(target));
    ClickButton(u"save_img");

    ASSERT_EQ(desk->SaveDialogs().size(), 1u);
    const headless::SaveDialogRecord& dialog = desk->SaveDialogs()[0];
    EXPECT_EQ(dialog.owner, main);
    EXPECT_EQ(dialog.fileName, u"Movanta-qrcode-2024-03-05_08-07-06");
    EXPECT_EQ(dialog.title, u"保存到");
    using Filters = std::vector<std::pair<std::u16string, std::u16string>>;
    EXPECT_EQ(dialog.filters, (Filters{{u"PNG图片", u"*.png"}, {u"所有文件", u"*.*"}}));
    // Filters are counted from one, so this is the PNG entry.
    EXPECT_EQ(dialog.filterIndex, 1u);
    EXPECT_EQ(dialog.flags, 0x806u);
    EXPECT_EQ(dialog.defaultExtension, u"mv");
    EXPECT_EQ(dialog.maxFile, 260u);

    std::ifstream file(target, std::ios::binary);
    // The empty second iterator stands for the end of the stream, so the whole file is read.
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(Notices(), Texts{u"保存成功"});
}

struct FailedSave {
    const char* name;
    // False leaves the window without a picture when the command runs.
    bool buildPicture;
    // False queues no answer for the dialog, which is how the Cancelled case cancels it.
    bool answer;
    const char* path; // under the scratch folder
};

// Takes over the scratch folder and the running window and adds one FailedSave as the parameter.
class FailedSaveTest : public ClipboardExport, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(FailedSaveTest, WritesNothingAndShowsNoNotice) {
    const FailedSave& c = GetParam();
    // Without a picture the field is left while still empty, so that the click moves no focus.
    if (!c.buildPicture)
        Focus(u"save_img");
    SetText(u"not saved");
    if (c.buildPicture) {
        desk->Run([&] { Window().BuildQrImage(); });
    }
    // In the FolderMissing case this lies in a folder that SetUp does not create, so the write
    // itself has to fail.
    const fs::path target = folder / c.path;
    if (c.answer)
        desk->AnswerSaveDialog(Path(target));
    ClickButton(u"save_img");
    // The dialog opens in all three cases, even with no picture to save; the command gives up only
    // after it.
    EXPECT_EQ(desk->SaveDialogs().size(), 1u);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(Notices(), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSaveTest,
                         ::testing::Values(FailedSave{"Cancelled", true, false, "cancelled.png"},
                                           FailedSave{"FolderMissing", true, true,
                                                      "missing/folder/picture.png"},
                                           FailedSave{"NoPictureYet", false, true, "nothing.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

// 2954 lower-case letters are one more than version 40 at level L holds.
const std::u16string kTooLong(2954, u'a');

// The parameter is the name of the button to click, so both picture commands go through the same
// checks.
class TooLongText : public ClipboardExport,
                    public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(TooLongText, CommandHandsOutNoEarlierPictureAndSaysWhy) {
    SetText(u"earlier text");
    desk->Run([&] { Window().BuildQrImage(); });
    // Kept to show that the failed build neither replaces this picture nor lets a command hand it
    // out.
    const HBITMAP earlier = Picture();
    ASSERT_NE(earlier, nullptr);
    SetText(kTooLong);
    desk->SetForeignClipboardText(u"theirs");
    const int changes = desk->ClipboardChanges();
    // No dialog should open, but an answer waits for it: if one did open, a stale.png written from
    // the earlier picture would show in the folder check.
    desk->AnswerSaveDialog(Path(folder / "stale.png"));

    ClickButton(GetParam());

    EXPECT_EQ(desk->ClipboardChanges(), changes);
    EXPECT_EQ(desk->ClipboardText(), u"theirs");
    EXPECT_TRUE(desk->SaveDialogs().empty());
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(Notices(), Texts{std::u16string(MainWnd::kTooLongNotice)});
    // The failed build leaves the table entry as it was; the label shows the skin's picture.
    std::u16string labelImage;
    desk->Run([&] { labelImage = Window().PictureLabel()->GetBkImage(); });
    EXPECT_EQ(Picture(), earlier);
    EXPECT_EQ(labelImage, u"");
}

INSTANTIATE_TEST_SUITE_P(Commands, TooLongText, ::testing::Values(u"copy_img", u"save_img"));

TEST_F(ClipboardExport, LeavingTheFieldWithATooLongTextSaysSoOnce) {
    SetText(kTooLong);
    desk->Press(VK_TAB); // the field had the focus; now a button has it
    EXPECT_EQ(Notices(), Texts{std::u16string(MainWnd::kTooLongNotice)});
    // Focus leaving a button rebuilds too, but it is not the field that was left.
    desk->Press(VK_TAB);
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(ClipboardExport, ClickOnCopyImageFromTheFieldAnnouncesATooLongTextOnce) {
    SetText(kTooLong);
    const POINT centre = CentreOf(u"copy_img");
    // Both steps fail on the same text, the rebuild on leaving the field and the command's own,
    // yet a single notice may show.
    desk->Click(centre); // leaves the field, then runs the command
    EXPECT_EQ(Notices(), Texts{std::u16string(MainWnd::kTooLongNotice)});
    EXPECT_EQ(desk->ClipboardFormats(), std::vector<UINT>{});
    // Once that notice has gone, the next click says it again.
    desk->Advance(std::chrono::seconds(4));
    // The field has already lost the focus, so this notice comes from the command alone.
    desk->Click(centre);
    EXPECT_EQ(Notices(), Texts{std::u16string(MainWnd::kTooLongNotice)});
}

TEST(PngEncoder, IsFoundByItsMimeType) {
    // The encoders are listed while GDI+ runs, as it does while a label lives.
    ULONG_PTR token = 0;
    const Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    CLSID clsid{};
    const int index = GetPngEncoderClsid(&clsid);
    // A negative index means that no encoder was found, and it must not reach the array access
    // below.
    ASSERT_GE(index, 0);
    UINT count = 0;
    UINT size = 0;
    Gdiplus::GdipGetImageEncodersSize(&count, &size);
    // Sized in bytes as GDI+ reports, not as count times the structure, because the strings that
    // the entries point to lie in the same block. The buffer must therefore outlive the check of
    // MimeType.
    std::vector<std::byte> bytes(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(bytes.data());
    Gdiplus::GdipGetImageEncoders(count, size, encoders);
    EXPECT_EQ(std::u16string_view(encoders[index].MimeType), u"image/png");
    EXPECT_EQ(std::memcmp(&encoders[index].Clsid, &clsid, sizeof(clsid)), 0);
    Gdiplus::GdiplusShutdown(token);
}

} // namespace
