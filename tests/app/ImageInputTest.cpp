// Codes from pictures given to the main window: a dropped file and an image pasted with Ctrl+V
// fill the field as a detection does.
#include "support/RunningMainWindow.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace win32;
using vellora::test::RunningMainWindow;

// Gives the running main window pictures from the decoder's sample folder, dropped as files or
// pasted from the clipboard, and checks the field, the picture and the notices. A code found
// replaces the field's text, while a picture without one leaves it and gives a different notice.
// Pasted text goes into the field with no notice at all.
std::filesystem::path Sample(const char* name) {
    return std::filesystem::path(VELLORA_SOURCE_DIR) / "tests/decoder/blackbox" / name;
}

// Reads the file undecoded, as the clipboard image is handed over in its encoded form. A file that
// cannot be opened gives an empty vector.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ImageInputTest : public RunningMainWindow {
protected:
    // Passes the whole list as one drop, so a test can check how several files are worked through
    // in order.
    void Drop(std::vector<std::u16string> paths) {
        desk->Run([&] { host::FilesDropped(main, std::move(paths), {300, 300}); });
        desk->Advance(std::chrono::milliseconds(10));
    }
    static std::u16string Path(const char* name) { return Sample(name).u16string(); }
};

TEST_F(ImageInputTest, DroppedPicturesFillTheFieldWithTheLargestCodeOfAll) {
    SetText(u"before");
    // A file that is no picture is passed over; the last picture holds a larger code than both
    // of the one before.
    Drop({Path("none-busy.txt"), Path("two-codes.png"), Path("clean.png")});
    EXPECT_EQ(Text(), u"https://example.org/clean");
    EXPECT_NE(Picture(), nullptr);
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"检测到二维码"});
    // The largest code lies in the middle picture.
    Drop({Path("clean.png"), Path("blurred-large.png"), Path("inverted.png")});
    EXPECT_EQ(Text(), u"large and blurred");
}

TEST_F(ImageInputTest, ADroppedPictureWithoutACodeLeavesTheField) {
    SetText(u"kept");
    // Neither a picture without a code nor a path that does not exist gets a notice of its own:
    // the drop as a whole is answered once.
    Drop({Path("none-busy.png"), u"/no/such/file.png"});
    EXPECT_EQ(Text(), u"kept");
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"没有发现二维码"});
}

TEST_F(ImageInputTest, CtrlVOfAnImageWithoutTextFillsTheField) {
    desk->SetForeignClipboardImage(Bytes(Sample("inverted.png")));
    desk->Chord({VK_CONTROL, 'V'});
    desk->Advance(std::chrono::milliseconds(10));
    EXPECT_EQ(Text(), u"light on dark");
    EXPECT_NE(Picture(), nullptr);
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"检测到二维码"});
}

TEST_F(ImageInputTest, CtrlVOfAnImageWithoutACodeSaysSoAndKeepsTheField) {
    // Text is put in first, since an empty field could not show whether the failed paste had
    // cleared it.
    SetText(u"kept");
    desk->SetForeignClipboardImage(Bytes(Sample("none-white.png")));
    desk->Chord({VK_CONTROL, 'V'});
    desk->Advance(std::chrono::milliseconds(10));
    EXPECT_EQ(Text(), u"kept");
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"没有发现二维码"});
}

TEST_F(ImageInputTest, CtrlVOfTextIsTheFieldsOwnPaste) {
    desk->SetForeignClipboardText(u"plain text");
    desk->Chord({VK_CONTROL, 'V'});
    desk->Advance(std::chrono::milliseconds(10));
    EXPECT_EQ(Text(), u"plain text");
    // No notice tells the ordinary paste apart from a detection, which would have announced its
    // result.
    EXPECT_TRUE(Notices().empty());
}

} // namespace
