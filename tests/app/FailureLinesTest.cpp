// Failures and fallbacks leave a line on standard error when VELLORA_DEBUG asks for them, and
// none otherwise.
#include "support/RunningMainWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using namespace win32;
namespace fs = std::filesystem;

// Drives the main window into a failure or fallback and captures what the program writes
// meanwhile. The helpers perform one action each, and StandardErrorOf wraps an action so that
// setup and earlier cases stay out of the captured text. Each test gets an empty scratch folder.
class FailureLines : public vellora::test::RunningMainWindow {
protected:
    void SetUp() override {
        RunningMainWindow::SetUp();
        folder = fs::temp_directory_path() / ("vellora-lines-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The variable belongs to the whole process, so it would otherwise reach the tests that
        // follow.
        unsetenv("VELLORA_DEBUG");
        fs::remove_all(folder);
        RunningMainWindow::TearDown();
    }

    // What the action writes on standard error.
    static std::string StandardErrorOf(const std::function<void()>& action) {
        // Only one capture can be active at a time, so actions must not nest this call.
        testing::internal::CaptureStderr();
        action();
        return testing::internal::GetCapturedStderr();
    }

    void DetectWithMissingDecoder() {
        desk->Run([&] { Window().SetDecoderCommandLine(u"\"/nonexistent/Dornick\" qrcode"); });
        ClickButton(u"detect_qrcode");
    }

    // Saves the picture of "save me" to a path that is a folder, which no file can replace.
    void SaveOntoAFolder() {
        SetText(u"save me");
        desk->Run([&] { Window().BuildQrImage(); });
        // A folder takes the very name the save will use, which makes the write fail whatever the
        // user's rights are.
        fs::create_directories(folder / "taken.png");
        const std::string path = (folder / "taken.png").string();
        desk->AnswerSaveDialog(std::u16string(path.begin(), path.end()));
        ClickButton(u"save_img");
    }

    void SaveWithoutADesktopDialog() {
        desk->Backend().saveDialogAvailable = false;
        SetText(u"save me");
        desk->Chord({VK_CONTROL, 'S'});
        ASSERT_NE(desk->FindWindow(u"SaveNameWnd"), nullptr);
        // Closes the program's own dialog again, so that the next action finds the main window
        // free.
        desk->Press(VK_ESCAPE);
    }

    fs::path folder;
};

TEST_F(FailureLines, EachFailureAndFallbackSaysWhatHappened) {
    // The level is "info" because the third case expects an info line, not an error.
    setenv("VELLORA_DEBUG", "info", 1);
    struct Case {
        const char* name;
        std::function<void()> action;
        std::string line;
    };
    const Case cases[] = {
        {"a decoder that cannot start", [&] { DetectWithMissingDecoder(); },
         "vellora: error: decoder: the decoder could not be started (\"/nonexistent/Dornick\" "
         "qrcode)"},
        {"a save that fails", [&] { SaveOntoAFolder(); },
         "vellora: error: save: the picture could not be written to " +
             (folder / "taken.png").string()},
        {"the own dialog in place of the desktop's", [&] { SaveWithoutADesktopDialog(); },
         "vellora: info: save dialog: no desktop dialog: the program's own one serves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = StandardErrorOf(c.action);
        // Searches instead of comparing, so other output around the line does no harm.
        EXPECT_NE(written.find(c.line), std::string::npos) << written;
    }
}

TEST_F(FailureLines, NothingIsWrittenByDefault) {
    // Covers a test run started with the variable already set.
    unsetenv("VELLORA_DEBUG");
    const std::string written = StandardErrorOf([&] {
        DetectWithMissingDecoder();
        SaveOntoAFolder();
    });
    EXPECT_EQ(written.find("vellora:"), std::string::npos) << written;
}

} // namespace
