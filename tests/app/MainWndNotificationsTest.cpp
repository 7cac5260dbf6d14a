// The main window's notifications: a focus change rebuilds the picture from the field, and a
// link opens its target with the shell.
#include "app/MainWnd.h"
#include "app/ProgramEntry.h"

#include "toolkit/markup/SkinFiles.h"

#include "platform/core/Resources.h"
#include "platform/drivers/headless/Desktop.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace {

using namespace win32;

// Runs the program itself on a headless desktop and reads the main window from within. SetUp
// empties the toolkit and resource state, registers the embedded resources, starts RunVellora and
// looks up the window. The tests then act through desk: typing comes from outside, while the
// window object is touched inside desk->Run, which copies results into locals for the checks that
// follow. TearDown destroys the desktop first and empties the shared state afterwards.
class MainWndNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DuiLib::ResetForTests();
        resources::ClearAll();
        RegisterEmbeddedResources();
        desk.emplace();
        desk->Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
        main = desk->FindWindow(u"MainWnd");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        desk.reset();
        resources::ClearAll();
        DuiLib::ResetForTests();
    }
    // The window's user data holds its object as a CWindowWnd pointer, so the integer goes back to
    // that base type before dynamic_cast finds the MainWnd. The result is dereferenced unchecked:
    // main must be a living main window.
    MainWnd& Window() const {
        return *dynamic_cast<MainWnd*>(
            reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(main, GWLP_USERDATA)));
    }

    std::optional<headless::Desktop> desk;
    HWND main = nullptr;
};

TEST_F(MainWndNotificationsTest, LeavingTheFieldBuildsThePictureOfItsText) {
    // Starts as a non-null value, so the check for null passes only if the lambda has really
    // stored the window's answer.
    HBITMAP before = reinterpret_cast<HBITMAP>(1);
    desk->Run([&] { before = Window().CurrentPicture(); });
    EXPECT_EQ(before, nullptr);

    desk->Type(u"Vellora");
    desk->Press(VK_TAB);
    HBITMAP picture = nullptr;
    std::u16string labelImage;
    desk->Run([&] {
        picture = Window().CurrentPicture();
        labelImage = Window().PictureLabel()->GetBkImage();
    });
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(labelImage, u"MainWnd_bkimg.bmp");
    BITMAP info{};
    ASSERT_EQ(GetObjectW(picture, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 500);
    EXPECT_EQ(info.bmHeight, 500);
}

TEST_F(MainWndNotificationsTest, ALinkOpensTheFirstTargetOfItsText) {
    desk->Run([&] {
        // The notification is built by hand and delivered directly, so this covers the handler and
        // not the mouse click on the link.
        DuiLib::TNotifyUI msg;
        msg.type = u"link";
        msg.sender = Window().GetPaintManager().FindControl(u"help_link");
        ASSERT_NE(msg.sender, nullptr);
        Window().ReceiveNotification(msg);
    });
    ASSERT_EQ(desk->ShellOpens().size(), 1u);
    EXPECT_EQ(desk->ShellOpens()[0], u"https://www.qrcode.com/en/about/");
}

} // namespace
