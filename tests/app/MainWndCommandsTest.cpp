// The main window's buttons: the empty-field check of the export commands, detection with a
// stand-in decoder, and the caption buttons.
#include "support/RunningMainWindow.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace win32;
namespace fs = std::filesystem;
using Texts = std::vector<std::u16string>;

// Each test starts from the running window of the base fixture and a scratch folder named after
// the process id, so test processes running side by side do not share files. UseDecoder puts a
// shell script there and points the window at it; a click on detect_qrcode then runs the script,
// and what it prints is what the test expects in the field.
class MainWndCommands : public vellora::test::RunningMainWindow {
protected:
    void SetUp() override {
        RunningMainWindow::SetUp();
        folder = fs::temp_directory_path() / ("vellora-detect-" + std::to_string(getpid()));
        // Files left by an earlier process with the same id must go: an old "started" would end
        // the watcher's wait before the script had run.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        RunningMainWindow::TearDown();
    }

    // A stand-in decoder that runs the script, in place of the one beside the program.
    void UseDecoder(const std::string& script) {
        const fs::path file = folder / "Dornick";
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before anything can run it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(file, fs::perms::owner_all);
        // The quotes keep a path with spaces in one piece. The line is widened below one byte to
        // one UTF-16 unit, which holds for an ASCII path.
        const std::string line = "\"" + file.string() + "\" qrcode";
        desk->Run(
            [&] { Window().SetDecoderCommandLine(std::u16string(line.begin(), line.end())); });
    }

    fs::path folder;
};

class EmptyField : public MainWndCommands, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(EmptyField, ExportCommandAsksForTextAndChangesNothing) {
    desk->SetForeignClipboardText(u"theirs");
    // Counted after the foreign text is set, so that only a change made by the command itself
    // would show.
    const int changes = desk->ClipboardChanges();
    desk->AnswerSaveDialog(u"/tmp/never-written.png");
    ClickButton(GetParam());
    EXPECT_EQ(Notices(), Texts{u"请输入文本"});
    EXPECT_EQ(desk->ClipboardChanges(), changes);
    EXPECT_EQ(desk->ClipboardText(), u"theirs");
    EXPECT_TRUE(desk->SaveDialogs().empty());
    EXPECT_EQ(Picture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, EmptyField,
                         ::testing::Values(u"copy_text", u"copy_img", u"save_img"));

TEST_F(MainWndCommands, SpacesAndLineBreaksCountAsText) {
    SetText(u"  \r\n ");
    // The expected text is read back from the field, so the test does not depend on how the field
    // stores line breaks.
    const std::u16string text = Text();
    ASSERT_FALSE(text.empty());
    ClickButton(u"copy_text");
    EXPECT_EQ(desk->ClipboardText(), text);
    EXPECT_EQ(Notices(), Texts{u"文本复制成功"});
}

TEST_F(MainWndCommands, CaptionButtonWithAnEmptyFieldWorksWithoutNotice) {
    ClickButton(u"btn_min");
    EXPECT_EQ(desk->Describe(main)->show, ShowState::Minimized);
    EXPECT_EQ(Notices(), Texts{});
}

TEST_F(MainWndCommands, DetectedTextReplacesTheFieldAndIsAnnouncedOverTheVisibleWindow) {
    SetText(u"old text");
    UseDecoder("printf 'https://vellora.example/scan'");
    ClickButton(u"detect_qrcode");
    EXPECT_EQ(Text(), u"https://vellora.example/scan");
    EXPECT_NE(Picture(), nullptr);
    EXPECT_EQ(desk->Describe(main)->show, ShowState::Normal);
    DuiLib::CControlUI* focus = nullptr;
    desk->Run([&] { focus = Window().GetPaintManager().GetFocus(); });
    EXPECT_EQ(focus, Window().TextField());
    EXPECT_EQ(Notices(), Texts{u"检测到二维码"});
    // The notice has to be first in the list, ahead of the main window; the size is checked before
    // the list is indexed.
    const auto windows = desk->Windows();
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(desk->Describe(windows[0])->className, u"ToastWnd");
}

TEST_F(MainWndCommands, DecoderRunsWhileTheWindowIsHidden) {
    // The stand-in says it has started and waits for the word to go on; meanwhile the program
    // is blocked in the command, so its window can be looked at from here.
    const fs::path started = folder / "started";
    const fs::path go = folder / "go";
    // The script gives up after 500 waits of 0.01 s, about 5 s, and prints its text anyway, so a
    // missing "go" cannot hang the test.
    UseDecoder("touch '" + started.string() + "'; i=0; while [ ! -f '" + go.string() +
               "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; printf found");
    std::optional<ShowState> during;
    // The watcher has to run before the click, because ClickButton does not come back until the
    // command is done. It writes "during", which is read only after join.
    std::thread watcher([&] {
        for (int i = 0; i < 500 && !fs::exists(started); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        during = desk->Describe(main)->show;
        // The script tests only that the file exists; its content does not matter.
        std::ofstream(go) << "go";
    });
    ClickButton(u"detect_qrcode");
    watcher.join();
    EXPECT_EQ(during, ShowState::Hidden);
    EXPECT_EQ(desk->Describe(main)->show, ShowState::Normal);
    EXPECT_EQ(Text(), u"found");
}

TEST_F(MainWndCommands, NothingFoundKeepsTheFieldAndThePicture) {
    SetText(u"kept");
    // Leaving the field builds its picture; the click then moves no focus.
    Focus(u"detect_qrcode");
    const HBITMAP picture = Picture();
    ASSERT_NE(picture, nullptr);
    // A decoder that succeeds but prints nothing counts as nothing found.
    UseDecoder("exit 0");
    ClickButton(u"detect_qrcode");
    EXPECT_EQ(Text(), u"kept");
    // The same handle shows that the picture was neither cleared nor built anew.
    EXPECT_EQ(Picture(), picture);
    EXPECT_EQ(desk->Describe(main)->show, ShowState::Normal);
    EXPECT_EQ(Notices(), Texts{u"没有发现二维码"});
}

TEST_F(MainWndCommands, MissingDecoderReadsAsNothingFound) {
    desk->Run([&] { Window().SetDecoderCommandLine(u"\"/nonexistent/Dornick\" qrcode"); });
    ClickButton(u"detect_qrcode");
    EXPECT_EQ(Notices(), Texts{u"没有发现二维码"});
}

TEST_F(MainWndCommands, RealClickOnCopyTextCopiesTheTypedText) {
    // Nothing focuses the field first, so this also relies on the field having the focus from the
    // start.
    desk->Type(u"typed");
    ClickButton(u"copy_text");
    EXPECT_EQ(desk->ClipboardText(), u"typed");
    EXPECT_EQ(Notices(), Texts{u"文本复制成功"});
}

} // namespace
