// The main window from the keyboard alone: the keyboard back in the field after every kind of
// dialog, the Tab cycle over every control, the focus drawn where it is, the commands' hotkeys.
#include "support/RunningMainWindow.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace win32;
namespace fs = std::filesystem;
using Names = std::vector<std::u16string>;

// Fixture for driving the window by keys alone. Tests press keys through the desk and read back
// the focused control, the text or the drawn pixels. ExpectTheKeyboardInTheField closes the
// program as its last step, so it has to be the last thing a test does with the window.
class Keyboard : public vellora::test::RunningMainWindow {
protected:
    void SetUp() override {
        RunningMainWindow::SetUp();
        folder = fs::temp_directory_path() / ("vellora-keyboard-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        // A test that ended the program with Esc or Ctrl+Q has no running window left, so the base
        // class's closing steps are for the others only.
        if (!desk->Finished())
            RunningMainWindow::TearDown();
    }

    // The paint manager is read inside Run, as the window's state is elsewhere in these tests;
    // "(none)" stands for no focused control.
    std::u16string FocusedName() {
        std::u16string name = u"(none)";
        desk->Run([&] {
            if (const DuiLib::CControlUI* c = Window().GetPaintManager().GetFocus())
                name = c->GetName();
        });
        return name;
    }
    // The keys are the field's, the window takes Esc: the program ends with 0.
    void ExpectTheKeyboardInTheField(std::u16string_view before) {
        // Active for the core and for the desktop, which its dialog had taken the keyboard from.
        EXPECT_EQ(desk->ActiveWindow(), main);
        EXPECT_EQ(desk->Backend().activated, main);
        EXPECT_EQ(desk->Focus(), main);
        EXPECT_EQ(FocusedName(), u"qrcode_content");
        // One typed letter shows that keys arrive, that the earlier text is unchanged, and that
        // the caret still stands at its end.
        desk->Type(u"Z");
        EXPECT_EQ(Text(), std::u16string(before) + u"Z");
        desk->Press(VK_ESCAPE);
        EXPECT_TRUE(desk->Finished());
        EXPECT_EQ(desk->ExitCode(), 0);
    }
    // Widens byte by byte, which is right only while the folder's path is ASCII.
    std::u16string Path(const char* name) const {
        const std::string bytes = (folder / name).string();
        return std::u16string(bytes.begin(), bytes.end());
    }
    // The pixels of a control's rectangle in the window's last frame.
    std::vector<std::uint32_t> Pixels(std::u16string_view name) {
        // The control must exist, as the result of the lookup is used at once. UpdateWindow has
        // the pending paint done before the frame is fetched; without it the pixels could show the
        // state before the last key. Right and bottom lie outside the rectangle.
        RECT r{};
        desk->Run([&] {
            r = Window().GetPaintManager().FindControl(name)->GetPos();
            UpdateWindow(main);
        });
        const headless::Frame frame = desk->Frame(main);
        std::vector<std::uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(frame.Pixel(x, y));
        return pixels;
    }

    fs::path folder;
};

struct DialogCase {
    const char* name;
    bool desktopDialog; // else the toolkit's own
    // One answer for each time the desktop's dialog opens: a file name in the scratch folder, or
    // nothing for a cancel.
    std::vector<std::optional<const char*>> answers;
    std::vector<int> questions; // answers to the replace question
    std::u16string typedInOwn;  // typed into the toolkit's dialog before its key
    WPARAM ownKey;              // the key that ends the toolkit's dialog
};
// GoogleTest finds this by the argument's type and prints the name in place of the raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class AfterDialog : public Keyboard, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(AfterDialog, TheFieldHasTheKeyboardAgainAndEscEndsTheProgram) {
    const DialogCase& c = GetParam();
    // This file is what makes the answer "old" raise the replace question: the picture's ending is
    // added to the chosen name before the check. "new.png" meets no such file and raises none.
    std::ofstream(folder / "old.png") << "old";
    desk->Backend().saveDialogAvailable = c.desktopDialog;
    // The answers are queued before Ctrl+S, so that they are ready when the dialogs ask for them.
    for (const auto& answer : c.answers)
        desk->AnswerSaveDialog(answer ? std::optional(Path(*answer)) : std::nullopt);
    for (int question : c.questions)
        desk->AnswerMessageBox(question);
    desk->Type(u"abc");
    desk->Chord({VK_CONTROL, 'S'});
    if (!c.desktopDialog) {
        const HWND dialog = desk->FindWindow(u"SaveNameWnd");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(desk->ActiveWindow(), dialog);
        desk->Type(c.typedInOwn);
        desk->Press(c.ownKey);
        EXPECT_EQ(desk->FindWindow(u"SaveNameWnd"), nullptr);
    }
    // Catches both a question that was left out and one that was not expected.
    EXPECT_EQ(desk->MessageBoxes().size(), c.questions.size());
    ExpectTheKeyboardInTheField(u"abc");
}

// Answering No to the replace question opens the dialog a second time, so that case has two dialog
// answers for one question, and the second cancels.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, AfterDialog,
    ::testing::Values(
        DialogCase{"DesktopDialogCancelled", true, {std::nullopt}, {}, u"", 0},
        DialogCase{"DesktopDialogChosen", true, {"new.png"}, {}, u"", 0},
        DialogCase{"ReplaceQuestionYes", true, {"old"}, {IDYES}, u"", 0},
        DialogCase{"ReplaceQuestionNoThenCancelled", true, {"old", std::nullopt}, {IDNO}, u"", 0},
        DialogCase{"OwnDialogEsc", false, {}, {}, u"", VK_ESCAPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keyboard, AfterTheOwnDialogSavesTheFieldHasTheKeyboardAgain) {
    desk->Backend().saveDialogAvailable = false;
    desk->Type(u"abc");
    desk->Chord({VK_CONTROL, 'S'});
    ASSERT_NE(desk->FindWindow(u"SaveNameWnd"), nullptr);
    // The proposed name is selected: typing a path replaces it.
    desk->Type(Path("own"));
    desk->Press(VK_RETURN);
    EXPECT_TRUE(fs::exists(folder / "own.png"));
    ExpectTheKeyboardInTheField(u"abc");
}

TEST_F(Keyboard, AfterADialogOpenedFromAFocusedButtonThatButtonHasTheKeyboard) {
    desk->Type(u"abc");
    // From the field, Tab passes detect_qrcode, copy_text and copy_img and lands on save_img with
    // the fourth press. The same number with Shift held leads back.
    for (int i = 0; i < 4; ++i)
        desk->Press(VK_TAB);
    ASSERT_EQ(FocusedName(), u"save_img");
    desk->Press(VK_RETURN); // the desktop's dialog, cancelled
    ASSERT_EQ(desk->SaveDialogs().size(), 1u);
    EXPECT_EQ(desk->Focus(), main);
    EXPECT_EQ(FocusedName(), u"save_img");
    desk->KeyDown(VK_SHIFT);
    for (int i = 0; i < 4; ++i)
        desk->Press(VK_TAB);
    desk->KeyUp(VK_SHIFT);
    ExpectTheKeyboardInTheField(u"abc");
}

TEST_F(Keyboard, KeysThatReachTheOwnerBeforeTheDialogIsSeenToEndAreTypedAfterIt) {
    // The dialog stays open until the test sets saveResult, which leaves room to send keys in
    // between.
    desk->Backend().saveDialogStaysOpen = true;
    desk->Type(u"abc");
    desk->Chord({VK_CONTROL, 'S'});
    ASSERT_EQ(desk->SaveDialogs().size(), 1u);
    // The window manager hands the keyboard back as the dialog goes, and the user types on,
    // before the program hears that the dialog ended.
    desk->Run([this] { host::FocusChangedOutside(main); });
    desk->Type(u"de");
    // The letters are held back while the dialog counts as open; setting the result below releases
    // them into the field in the order typed.
    EXPECT_EQ(Text(), u"abc");
    desk->Run([this] { desk->Backend().saveResult = SaveDialogResult{}; });
    EXPECT_EQ(Text(), u"abcde");
    ExpectTheKeyboardInTheField(u"abcde");
}

TEST_F(Keyboard, KeysTypedAheadOfABusyProgramKeepTheirModifiers) {
    desk->Type(u"abc");
    // All of it arrives before the program reads the first key.
    const auto typedAhead = [this](std::initializer_list<WPARAM> chord) {
        // A single Run puts the whole chord in the queue before any of it is handled. The keys go
        // up in reverse order, so by the time the first one is read, the modifier has already been
        // released again.
        desk->Run([chord] {
            for (WPARAM key : chord)
                host::Key(key, true);
            for (auto key = std::rbegin(chord); key != std::rend(chord); ++key)
                host::Key(*key, false);
        });
    };
    // Shift+Tab from the field wraps round to the last control; if the modifier were lost, the
    // focus would be on detect_qrcode. The plain Tab then returns to the field.
    typedAhead({VK_SHIFT, VK_TAB});
    EXPECT_EQ(FocusedName(), u"btn_close");
    typedAhead({VK_TAB});
    typedAhead({VK_CONTROL, 'S'});
    EXPECT_EQ(desk->SaveDialogs().size(), 1u);
    // An S that had lost its Ctrl would have been typed here.
    EXPECT_EQ(Text(), u"abc");
}

TEST_F(Keyboard, TabVisitsEveryControlInOrderAndComesBackShiftTabTheOtherWay) {
    const Names forward{u"detect_qrcode", u"copy_text",     u"copy_img", u"save_img",
                        u"help_link",     u"btn_top",       u"btn_min",  u"btn_max",
                        u"btn_close",     u"qrcode_content"};
    Names visited;
    for (std::size_t i = 0; i < forward.size(); ++i) {
        desk->Press(VK_TAB);
        visited.push_back(FocusedName());
    }
    EXPECT_EQ(visited, forward);
    visited.clear();
    desk->KeyDown(VK_SHIFT);
    for (std::size_t i = 0; i < forward.size(); ++i) {
        desk->Press(VK_TAB);
        visited.push_back(FocusedName());
    }
    desk->KeyUp(VK_SHIFT);
    // Going back from the field meets btn_close first and the field last. Skipping the field at
    // the front of the reversed list and adding it at the end gives that order.
    Names backward(forward.rbegin() + 1, forward.rend());
    backward.push_back(forward.back());
    EXPECT_EQ(visited, backward);
}

TEST_F(Keyboard, EachControlTheKeyboardReachesLooksFocused) {
    const Names controls{u"detect_qrcode", u"copy_text", u"copy_img", u"save_img", u"help_link",
                         u"btn_top",       u"btn_min",   u"btn_max",  u"btn_close"};
    // All the pictures are taken before the first Tab, while none of these controls has the focus.
    // The list must follow the Tab order, since each round below presses Tab just once.
    std::map<std::u16string, std::vector<std::uint32_t>> unfocused;
    for (const std::u16string& name : controls)
        unfocused[name] = Pixels(name);
    for (const std::u16string& name : controls) {
        desk->Press(VK_TAB);
        ASSERT_EQ(FocusedName(), name);
        EXPECT_NE(Pixels(name), unfocused[name]) << std::string(name.begin(), name.end());
        // Setting VELLORA_SHOTS to a folder saves each focused state as a picture to look at.
        if (const char* shots = std::getenv("VELLORA_SHOTS"))
            desk->Frame(main).SavePng(std::string(shots) + "/focus-" +
                                      std::string(name.begin(), name.end()) + ".png");
    }
}

TEST_F(Keyboard, SpaceAndEnterOnAFocusedButtonRunIt) {
    desk->Type(u"abc");
    for (WPARAM key : {VK_SPACE, VK_RETURN}) {
        desk->Press(VK_TAB);
        desk->Press(VK_TAB); // copy_text
        desk->Press(key);
        EXPECT_EQ(desk->ClipboardText(), u"abc");
        // Overwrites the clipboard, so that the second round passes only if Enter copies the text
        // itself. The focus goes back to the field because the two Tabs are counted from there.
        desk->SetForeignClipboardText(u"theirs");
        Focus(u"qrcode_content");
    }
}

TEST_F(Keyboard, EnterOnTheFocusedLinkOpensIt) {
    Focus(u"help_link");
    desk->Press(VK_RETURN);
    ASSERT_EQ(desk->ShellOpens().size(), 1u);
    EXPECT_EQ(desk->ShellOpens()[0], u"https://www.qrcode.com/en/about/");
}

// The chord is pressed in the order listed and released in reverse; keyName is the same chord as
// the tooltip writes it between brackets.
struct HotkeyCase {
    const char* name;
    const char16_t* control;
    const char16_t* keyName;
    std::vector<WPARAM> chord;
};
void PrintTo(const HotkeyCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandHotkey : public Keyboard, public ::testing::WithParamInterface<HotkeyCase> {};

TEST_P(CommandHotkey, RunsTheCommandFromTheFieldAndItsTooltipNamesIt) {
    const HotkeyCase& c = GetParam();
    std::u16string tooltip;
    desk->Run([&] {
        tooltip = DuiLib::CPaintManagerUI::ToolTipText(
            *Window().GetPaintManager().FindControl(c.control));
    });
    EXPECT_NE(tooltip.find(u"(" + std::u16string(c.keyName) + u")"), std::u16string::npos);

    // A decoder that cannot start makes the detection end without a code, which gives the Detect
    // case a fixed notice to expect.
    desk->Run([&] { Window().SetDecoderCommandLine(u"\"/nonexistent/Dornick\" qrcode"); });
    desk->SetForeignClipboardText(u"theirs");
    desk->Type(u"abc");
    for (WPARAM key : c.chord)
        desk->KeyDown(key);
    for (auto key = c.chord.rbegin(); key != c.chord.rend(); ++key)
        desk->KeyUp(*key);

    const std::u16string control = c.control;
    // Quitting leaves no window whose focus or text could be asked for, so this case ends here.
    if (control == u"btn_close") {
        EXPECT_TRUE(desk->Finished());
        EXPECT_EQ(desk->ExitCode(), 0);
        return;
    }
    EXPECT_EQ(FocusedName(), u"qrcode_content");
    // The command's letter must not be typed into the field as well.
    EXPECT_EQ(Text(), u"abc");
    if (control == u"save_img") {
        EXPECT_EQ(desk->SaveDialogs().size(), 1u);
    }
    if (control == u"copy_img") {
        EXPECT_TRUE(desk->ClipboardImage().has_value());
        EXPECT_EQ(Notices(), Names{u"图片复制成功"});
    }
    if (control == u"detect_qrcode") {
        EXPECT_EQ(Notices(), Names{u"没有发现二维码"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandHotkey,
    ::testing::Values(HotkeyCase{"Save", u"save_img", u"Ctrl+S", {VK_CONTROL, 'S'}},
                      HotkeyCase{
                          "CopyPicture", u"copy_img", u"Ctrl+Shift+C", {VK_CONTROL, VK_SHIFT, 'C'}},
                      HotkeyCase{"Detect", u"detect_qrcode", u"Ctrl+D", {VK_CONTROL, 'D'}},
                      HotkeyCase{"Quit", u"btn_close", u"Ctrl+Q", {VK_CONTROL, 'Q'}}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards the difference of one Shift between copying the selection and Ctrl+Shift+C, which copies
// the picture.
TEST_F(Keyboard, CtrlCCopiesTheFieldsSelectionNotThePicture) {
    desk->Type(u"abc");
    desk->Chord({VK_CONTROL, 'A'});
    desk->Chord({VK_CONTROL, 'C'});
    EXPECT_EQ(desk->ClipboardText(), u"abc");
    EXPECT_FALSE(desk->ClipboardImage().has_value());
    EXPECT_EQ(Notices(), Names{});
}

} // namespace
