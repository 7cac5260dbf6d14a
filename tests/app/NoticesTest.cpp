// Deferred notices: posted by a command, shown as timed notices once the loop takes them.
#include "support/RunningMainWindow.h"

#include "framework/Toast.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace win32;
using namespace std::chrono_literals;
using DeferredNotices = vellora::test::RunningMainWindow;
using Texts = std::vector<std::u16string>;

// Posts notices on the program's side with desk->Run and, once that returns, looks at what reached
// the desktop: the notice texts, the ToastWnd window, message boxes, the exit code or the drawn
// pixels. Time moves only where a test calls desk->Advance, so the lifetime of a notice can be
// checked at exact moments. The window object, the desktop and the main handle come from the
// shared fixture.
TEST_F(DeferredNotices, ATextWithPercentSignsIsShownUnchangedInAWindowOfItsOwn) {
    // A text used as a format string would lose its doubled percent sign and read arguments that
    // do not exist; the exact comparison below catches both.
    desk->Run([&] { Window().PostNotice(u"100% %s %d%%"); });
    EXPECT_EQ(Notices(), Texts{u"100% %s %d%%"});
    const HWND notice = desk->FindWindow(u"ToastWnd");
    ASSERT_NE(notice, nullptr);
    const WindowDesc desc = desk->Describe(notice).value();
    EXPECT_EQ(desc.owner, nullptr);
    EXPECT_TRUE(desc.topmost);
    EXPECT_EQ(desc.show, ShowState::Normal);
}

TEST_F(DeferredNotices, TwoNoticesStandTogetherTheLaterAboveAndEachGoesOnItsThirdTick) {
    desk->Run([&] { Window().PostNotice(u"first"); });
    // The first notice is posted at 0 ms and the second at 1500 ms. At 3000 ms the first has gone
    // while the second is only 1500 ms old; at 4500 ms the second has gone too.
    desk->Advance(1500ms);
    desk->Run([&] { Window().PostNotice(u"second"); });
    EXPECT_EQ(Notices(), (Texts{u"second", u"first"}));
    desk->Advance(1500ms);
    EXPECT_EQ(Notices(), Texts{u"second"});
    desk->Advance(1500ms);
    EXPECT_EQ(Notices(), Texts{});
}

TEST_F(DeferredNotices, TextIsTakenUpToItsFirstNul) {
    // The length is given because a view made from the bare literal would already end at the NUL:
    // 5 characters, the NUL and 6 more make 12.
    desk->Run([&] { Window().PostNotice(std::u16string_view(u"shown\0hidden", 12)); });
    EXPECT_EQ(Notices(), Texts{u"shown"});
}

TEST_F(DeferredNotices, WithoutAResourceIdTheNoticeIsDroppedAfterTheMessageBox) {
    desk->Run([&] {
        DuiLib::Toast::Registry().toastResourceId = 0;
        Window().PostNotice(u"dropped");
    });
    desk->Run([&] { DuiLib::Toast::Registry().toastResourceId = 105; });
    EXPECT_EQ(Notices(), Texts{});
    ASSERT_EQ(desk->MessageBoxes().size(), 1u);
    EXPECT_EQ(desk->MessageBoxes()[0].caption, u"提醒");
}

TEST_F(DeferredNotices, NoticeLeavesTheMainWindowActiveForTyping) {
    desk->Run([&] { Window().PostNotice(u"typing goes on"); });
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(desk->ActiveWindow(), main);
    // Typed keys go to the active window, so a notice that took activation would leave the field
    // empty.
    desk->Type(u"abc");
    EXPECT_EQ(Text(), u"abc");
}

TEST_F(DeferredNotices, ClosingTheMainWindowEndsTheProgramWhileANoticeIsShown) {
    desk->Run([&] { Window().PostNotice(u"still open"); });
    ASSERT_EQ(Notices().size(), 1u);
    // The notice has no owner window, so it does not go down with the main window through
    // ownership; the program has to end nevertheless.
    desk->Close(main);
    ASSERT_TRUE(desk->Finished());
    EXPECT_EQ(desk->ExitCode(), 0);
}

// A notice still queued when the main window goes is dropped with the window's messages; its
// text is freed (LeakSanitizer would report it otherwise).
TEST_F(DeferredNotices, ANoticeStillQueuedWhenTheWindowClosesIsDropped) {
    desk->Run([&] {
        Window().PostNotice(u"never shown");
        // Sending handles the close at once, within the same lambda, so the loop gets no turn to
        // take the posted notice first.
        SendMessageW(main, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(desk->Finished());
    EXPECT_EQ(desk->ExitCode(), 0);
    EXPECT_EQ(desk->FindWindow(u"ToastWnd"), nullptr);
}

// A timed notice is a dark translucent strip with white text: its layered pixels carry the
// background image's alpha (fade 180) and the text is drawn over it.
TEST_F(DeferredNotices, ATimedNoticeIsADarkTranslucentStripWithLightText) {
    desk->Run([&] { Window().PostNotice(u"图片复制成功"); });
    const HWND notice = desk->FindWindow(u"ToastWnd");
    ASSERT_NE(notice, nullptr);
    const headless::Frame frame = desk->Frame(notice);
    ASSERT_FALSE(frame.Empty());
    // Saving the frame is optional, for looking at it by eye; the checks below do not depend on
    // it.
    if (const char* dir = std::getenv("VELLORA_FRAME_DIR"))
        frame.SavePng(std::string(dir) + "/notice.png");
    EXPECT_TRUE(desk->Describe(notice)->layered);

    int dark = 0, light = 0;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            const std::uint32_t pixel = frame.Pixel(x, y);
            const int alpha = static_cast<int>(pixel >> 24);
            const int green = static_cast<int>((pixel >> 8) & 0xFF);
            // Colours in a layered frame are scaled by alpha, so the limit for dark moves with it:
            // at alpha 180 green must be below 60. No pixel counts twice, since a third of the
            // alpha never reaches the 200 that light text needs.
            if (alpha > 100 && alpha < 250 && green < alpha / 3)
                ++dark;
            if (alpha > 150 && green > 200)
                ++light;
        }
    }
    const int area = frame.Width() * frame.Height();
    EXPECT_GT(dark, area / 2) << "the ground is dark and translucent";
    EXPECT_GT(light, 20) << "the text is light";
}

// The skin's shadow of a box stays around it wherever the box moves.
TEST_F(DeferredNotices, TheShadowOfABoxFollowsItWhenItMoves) {
    RECT box{}, shadow{};
    desk->Run([&] {
        // The input box shows with its shadow, and Run refuses it without waiting.
        DuiLib::Toast* toast = DuiLib::Toast::Open(nullptr, u"message", DuiLib::ToastInput);
        ASSERT_NE(toast, nullptr);
        toast->Run();
        MoveWindow(toast->GetHWND(), 40, 30, 250, 190, TRUE);
        GetWindowRect(toast->GetHWND(), &box);
        const HWND drawn = desk->FindWindow(u"DuiShadowWnd");
        ASSERT_NE(drawn, nullptr);
        GetWindowRect(drawn, &shadow);
        toast->Dismiss();
    });
    EXPECT_EQ(box.left, 40);
    EXPECT_EQ(shadow.left, box.left - 23);
    EXPECT_EQ(shadow.top, box.top - 13);
    EXPECT_EQ(shadow.right, box.right + 23);
    EXPECT_EQ(shadow.bottom, box.bottom + 33);
}

} // namespace
