// A fixture that runs the program on the headless desktop, with helpers to click the main
// window's buttons and read the notices on the screen.
#pragma once

#include "app/MainWnd.h"
#include "app/ProgramEntry.h"

#include "framework/Toast.h"
#include "toolkit/markup/SkinFiles.h"

#include "platform/core/Resources.h"
#include "platform/drivers/headless/Desktop.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vellora::test {

class RunningMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        DuiLib::ResetForTests();
        win32::resources::ClearAll();
        RegisterEmbeddedResources();
        desk.emplace(options);
        desk->Start([] { return RunVellora(win32::GetModuleHandleW(nullptr)); });
        main = desk->FindWindow(u"MainWnd");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        // The notices still open close themselves, so that nothing of theirs is left.
        desk->Advance(std::chrono::seconds(4));
        desk.reset();
        win32::resources::ClearAll();
        DuiLib::ResetForTests();
    }

    MainWnd& Window() const {
        return *dynamic_cast<MainWnd*>(reinterpret_cast<DuiLib::CWindowWnd*>(
            win32::GetWindowLongPtrW(main, win32::GWLP_USERDATA)));
    }

    void SetText(std::u16string_view text) {
        desk->Run([&] { Window().TextField()->SetText(text); });
    }
    std::u16string Text() {
        std::u16string text;
        desk->Run([&] { text = Window().TextField()->GetText(); });
        return text;
    }
    win32::HBITMAP Picture() {
        win32::HBITMAP picture = nullptr;
        desk->Run([&] { picture = Window().CurrentPicture(); });
        return picture;
    }

    // The centre of a control of the main window, on the screen.
    win32::POINT CentreOf(std::u16string_view name) {
        win32::POINT centre{};
        desk->Run([&] {
            const DuiLib::CControlUI* control = Window().GetPaintManager().FindControl(name);
            ASSERT_NE(control, nullptr) << "no control of that name";
            const win32::RECT r = control->GetPos();
            centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            win32::ClientToScreen(main, &centre);
        });
        return centre;
    }
    // Gives the control the keyboard focus, as the Tab key would.
    void Focus(std::u16string_view name) {
        desk->Run([&] { Window().GetPaintManager().FindControl(name)->SetFocus(); });
    }
    // A user's click on the button: pressed and released at its centre.
    void ClickButton(std::u16string_view name) { desk->Click(CentreOf(name)); }

    // The texts of the notices on the screen, top of the z-order first.
    std::vector<std::u16string> Notices() {
        std::vector<win32::HWND> windows;
        for (win32::HWND hwnd : desk->Windows()) {
            const auto desc = desk->Describe(hwnd);
            if (desc && desc->className == u"ToastWnd")
                windows.push_back(hwnd);
        }
        std::vector<std::u16string> texts;
        desk->Run([&] {
            for (win32::HWND hwnd : windows) {
                auto* toast = dynamic_cast<DuiLib::Toast*>(reinterpret_cast<DuiLib::CWindowWnd*>(
                    win32::GetWindowLongPtrW(hwnd, win32::GWLP_USERDATA)));
                if (toast != nullptr && toast->MessageLabel() != nullptr)
                    texts.push_back(toast->MessageLabel()->GetText());
            }
        });
        return texts;
    }

    win32::headless::DesktopOptions options; // of the desktop SetUp makes
    std::optional<win32::headless::Desktop> desk;
    win32::HWND main = nullptr;
};

} // namespace vellora::test
