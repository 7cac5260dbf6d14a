// The folder the save dialog opens in: the one last saved to (kept across runs under
// $XDG_STATE_HOME), else the user's Pictures folder, else the home folder.
#include "platform/drivers/headless/Desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace win32;
namespace fs = std::filesystem;

namespace {

// A home of its own, with the state and configuration folders the XDG variables name.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vellora-save-folder-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(Home());
        for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv(name))
                saved[name] = value;
        setenv("HOME", Home().c_str(), 1);
        setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
            if (saved.count(name) != 0)
                setenv(name, saved[name].c_str(), 1);
            else
                unsetenv(name);
        fs::remove_all(root);
    }

    fs::path Home() const { return root / "home"; }

    void SetPictures(const std::string& line) {
        fs::create_directories(root / "config");
        std::ofstream(root / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                          << line << "\n";
    }

    // Opens the save dialog once, answered with answer; gives the folder it was opened in.
    std::u16string OpenDialog(std::optional<std::u16string> answer) {
        headless::Desktop desk;
        desk.AnswerSaveDialog(std::move(answer));
        desk.Start([] {
            WCHAR file[260] = u"Movanta-qrcode";
            OPENFILENAMEW dialog{};
            dialog.lStructSize = sizeof(dialog);
            dialog.lpstrFilter = u"PNG图片\0*.png\0\0";
            dialog.nFilterIndex = 1;
            dialog.lpstrFile = file;
            dialog.nMaxFile = 260;
            dialog.Flags = OFN_PATHMUSTEXIST;
            GetSaveFileNameW(&dialog);
            return 0;
        });
        return desk.SaveDialogs().empty() ? u"(none)" : desk.SaveDialogs().back().folder;
    }

    fs::path root;
    std::map<std::string, std::string> saved;
};

} // namespace

TEST_F(SaveFolderTest, OpensInPicturesElseHomeWhenNothingIsRemembered) {
    const struct {
        const char* line; // of user-dirs.dirs; null: no such file
        bool create;      // the Pictures folder exists
        const char* expected;
    } kCases[] = {
        {nullptr, false, "home"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", true, "home/Bilder"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", false, "home"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Bilder\"", true, "home"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line != nullptr ? c.line : "no user-dirs.dirs");
        fs::remove_all(root / "config");
        fs::remove_all(Home() / "Bilder");
        if (c.line != nullptr)
            SetPictures(c.line);
        if (c.create)
            fs::create_directories(Home() / "Bilder");
        EXPECT_EQ(OpenDialog(std::nullopt), (root / c.expected).u16string());
    }
}

TEST_F(SaveFolderTest, TheFolderLastSavedToIsRememberedAcrossRunsWhileItExists) {
    const fs::path chosen = root / "saved here";
    fs::create_directories(chosen);
    SetPictures("XDG_PICTURES_DIR=\"" + (root / "pictures").string() + "\"");
    fs::create_directories(root / "pictures");
    EXPECT_EQ(OpenDialog((chosen / "code.png").u16string()), (root / "pictures").u16string());
    // Each desktop is a run of its own: the folder comes from the state file.
    EXPECT_EQ(OpenDialog(std::nullopt), chosen.u16string());
    EXPECT_TRUE(fs::exists(root / "state"));
    // A cancelled dialog keeps what was remembered; a folder that has gone is passed over.
    EXPECT_EQ(OpenDialog(std::nullopt), chosen.u16string());
    fs::remove_all(chosen);
    EXPECT_EQ(OpenDialog(std::nullopt), (root / "pictures").u16string());
}
