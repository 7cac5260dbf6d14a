// The program from its start to its end on the headless desktop: the embedded skin, the main
// window's place, focus and band, the ways it closes, and every broken skin package.
#include "app/MainWnd.h"
#include "app/ProgramEntry.h"

#include "support/SkinArchive.h"

#include "toolkit/markup/SkinFiles.h"

#include "platform/core/Overrides.h"
#include "platform/core/Resources.h"
#include "platform/drivers/headless/Desktop.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace win32;
using headless::Desktop;

// MAKEINTRESOURCEW turns this number into the integer resource name under which the broken-package
// test registers its "ZIPRES" data.
constexpr unsigned kPackageId = 105;

// The window's user data holds a CWindowWnd pointer as an integer, so it is cast back to that base
// type first and then down to MainWnd. User data of zero, or a window of another class, gives
// null.
MainWnd* MainWindowOf(HWND hwnd) {
    return dynamic_cast<MainWnd*>(
        reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

// The toolkit's state and the resource registry outlive a single test, so both are cleared before
// and after. A test therefore has to register its resources itself before it starts the program.
class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        DuiLib::ResetForTests();
        resources::ClearAll();
    }
    void TearDown() override {
        // The desktop goes first, so that it is gone before the resources and the toolkit state
        // are cleared.
        m_desk.reset();
        resources::ClearAll();
        DuiLib::ResetForTests();
    }

    // One desktop at a time: the tests that start the program several times make their own.
    Desktop& Desk() {
        // The desktop is made on first use. A test with a Desktop of its own must call neither
        // this nor StartProgram, or two would exist at once.
        if (!m_desk)
            m_desk.emplace();
        return *m_desk;
    }
    void StartProgram() {
        // Resources must be registered before this call. A program that ends early leaves no
        // window to find, which is why the callers check main for null before they use it.
        Desk().Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
        main = Desk().FindWindow(u"MainWnd");
    }
    // Runs on the program's side and returns what the main window's paint manager shows.
    std::u16string FocusedControl() {
        // This value stays when the window is gone or no control has the focus, so a failed
        // comparison shows which it was. The name is copied out inside Run, and no control pointer
        // leaves the program's side.
        std::u16string name = u"<none>";
        Desk().Run([&] {
            if (MainWnd* window = MainWindowOf(main))
                if (DuiLib::CControlUI* focus = window->GetPaintManager().GetFocus())
                    name = focus->GetName();
        });
        return name;
    }

    std::optional<Desktop> m_desk;
    HWND main = nullptr;
};

TEST_F(ProgramStartTest, TheMainWindowOpensTopmostCentredAndFocusedOnTheField) {
    RegisterEmbeddedResources();
    StartProgram();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(Desk().Finished());
    const auto desc = Desk().Describe(main);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->title, u"Vellora");
    EXPECT_TRUE(desc->topmost);
    EXPECT_EQ(desc->show, ShowState::Normal);
    // WS_CAPTION is made of two bits, and the zero demands that both are off: neither a border nor
    // a dialog frame.
    EXPECT_EQ(desc->style & WS_CAPTION, 0u);
    // 860 x 560 from the skin, centred on the work area above the 40-pixel task bar.
    EXPECT_EQ(desc->bounds.left, (1280 - 860) / 2);
    // The work area is 1280 x 760, which puts the left edge at 210 and the top edge at 100.
    EXPECT_EQ(desc->bounds.top, (760 - 560) / 2);
    EXPECT_EQ(desc->bounds.right - desc->bounds.left, 860);
    EXPECT_EQ(desc->bounds.bottom - desc->bounds.top, 560);
    // Focus has two levels: the desktop knows which window gets the keys, and the window's paint
    // manager knows which control in it does. Typing reaches the field when both are right.
    EXPECT_EQ(Desk().Focus(), main);
    EXPECT_EQ(FocusedControl(), u"qrcode_content");

    // Nothing is clicked before the typing, so the text can reach the field through the initial
    // focus alone.
    Desk().Type(u"hello");
    std::u16string text;
    bool bound = false;
    Desk().Run([&] {
        MainWnd* window = MainWindowOf(main);
        bound = window->PictureLabel() != nullptr && window->TextField() != nullptr;
        text = window->TextField()->GetText();
    });
    EXPECT_TRUE(bound);
    EXPECT_EQ(text, u"hello");
    EXPECT_TRUE(Desk().MessageBoxes().empty());
}

TEST_F(ProgramStartTest, EveryWayOfClosingEndsTheProgramWithCodeZero) {
    // A posted message waits in the queue until the message loop fetches it, while a sent one runs
    // the window procedure before SendMessageW returns. Both routes must end the program alike.
    const std::pair<const char*, std::function<void(Desktop&, HWND)>> closers[] = {
        {"Escape", [](Desktop& d, HWND) { d.Press(VK_ESCAPE); }},
        {"posted WM_CLOSE",
         [](Desktop& d, HWND w) { d.Run([w] { PostMessageW(w, WM_CLOSE, 0, 0); }); }},
        {"sent WM_CLOSE",
         [](Desktop& d, HWND w) { d.Run([w] { SendMessageW(w, WM_CLOSE, 0, 0); }); }},
        {"system close", [](Desktop& d, HWND w) { d.Close(w); }},
    };
    for (const auto& [what, close] : closers) {
        // A fresh desktop for each pass gives it its own exit code and window list. The fixture's
        // desktop is not made in this test.
        Desktop own;
        DuiLib::ResetForTests();
        RegisterEmbeddedResources();
        own.Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
        const HWND window = own.FindWindow(u"MainWnd");
        ASSERT_NE(window, nullptr) << what;
        close(own, window);
        EXPECT_TRUE(own.Finished()) << what;
        EXPECT_EQ(own.ExitCode(), 0) << what;
        EXPECT_TRUE(own.Windows().empty()) << what;
    }
}

TEST_F(ProgramStartTest, EscapeEndsTheModalLoopWithCloseCodeOneAndSystemCloseWithZero) {
    // A key of 0 stands for no key at all: that case closes the window through the desktop.
    const std::pair<WPARAM, UINT> cases[] = {{VK_ESCAPE, 1u}, {0, 0u}};
    for (const auto& [key, code] : cases) {
        Desktop own;
        DuiLib::ResetForTests();
        RegisterEmbeddedResources();
        // 99 is neither of the expected codes, so a RunModal that has not returned cannot pass for
        // a correct result.
        UINT closeCode = 99;
        own.Start([&closeCode] {
            // RunVellora exits with 0 for Escape and for a system close alike, as the test above
            // checks. This program opens the window itself to get at the value RunModal returns.
            DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
            MainWnd window;
            window.OpenNative(nullptr, u"Vellora", WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              WS_EX_WINDOWEDGE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT);
            closeCode = window.RunModal();
            // The loop that follows RunModal has to end as well, otherwise the program would not
            // count as finished below.
            DuiLib::CPaintManagerUI::MessageLoop();
            return 0;
        });
        const HWND window = own.FindWindow(u"MainWnd");
        if (key != 0)
            own.Press(key);
        else
            own.Close(window);
        // The close code is written by the program, so it is compared after the program is known
        // to have ended.
        ASSERT_TRUE(own.Finished());
        EXPECT_EQ(closeCode, code);
    }
}

TEST_F(ProgramStartTest, AFailingComStartShowsNothing) {
    RegisterEmbeddedResources();
    overrides::SetCoInitializeResult(static_cast<HRESULT>(0x80004005u));
    Desk().Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
    // Neither SetUp nor TearDown lifts this override; left in place, it would make COM fail for
    // later tests in the same process.
    overrides::SetCoInitializeResult(std::nullopt);
    EXPECT_TRUE(Desk().Finished());
    // A failed COM start exits with 0, unlike a broken skin package, which exits with 1.
    EXPECT_EQ(Desk().ExitCode(), 0);
    EXPECT_TRUE(Desk().Windows().empty());
}

// The password the program opens its package with.
std::string ProgramPassword() {
    // The password comes from a window object that is not opened, so the fixtures follow the
    // program if its password changes.
    const MainWnd window;
    return window.SkinPassword();
}

// The package fixtures: what the resource "ZIPRES" 105 holds.
std::vector<std::uint8_t> Package(const std::string& markup,
                                  const std::string& password = ProgramPassword(),
                                  const std::string& name = "QrcodeWnd.xml") {
    // The archive gets an empty folder entry before the markup, so the markup is not its first
    // entry. The default password is fetched anew on each call that leaves it out.
    return vellora::test::BuildSkinArchive({{"com/", ""}, {name, markup}}, password);
}

const std::string kGoodMarkup =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"400,300\"><VerticalLayout>"
    "<RichEdit name=\"qrcode_content\"/><Label name=\"qrcode_img\"/></VerticalLayout></Window>";

std::string MarkupOfSize(std::size_t size) {
    // The fixed parts take 31 and 3 characters, so 4 MiB (4194304) needs 4194270 letters of
    // filler. Sizes under 34 are not allowed, because the unsigned subtraction would wrap. The
    // filler sits in a comment, which keeps the markup well-formed at each length.
    std::string markup = "<Window><Control/></Window><!--";
    markup += std::string(size - markup.size() - 3, 'x');
    markup += "-->";
    return markup;
}

TEST_F(ProgramStartTest, BrokenSkinPackagesGiveTheirOutcome) {
    enum class Outcome { kRuns, kMessageBoxAndExitOne };
    const std::vector<std::uint8_t> good = Package(kGoodMarkup);
    std::vector<std::uint8_t> corrupt = good;
    // XOR with a non-zero value changes each byte it touches, while the first 60 bytes, the second
    // half and the length stay as they were. An archive of 121 bytes or fewer would come out
    // unchanged.
    for (std::size_t i = 60; i < corrupt.size() / 2; ++i)
        corrupt[i] ^= 0x5A;
    struct Case {
        const char* what;
        std::optional<std::vector<std::uint8_t>> package; // nothing: no resource at all
        Outcome outcome;
    };
    const Case cases[] = {
        {"a good package", good, Outcome::kRuns},
        {"no resource", std::nullopt, Outcome::kMessageBoxAndExitOne},
        {"an empty resource", std::vector<std::uint8_t>{}, Outcome::kMessageBoxAndExitOne},
        {"a wrong password", Package(kGoodMarkup, "WrongPassword123"),
         Outcome::kMessageBoxAndExitOne},
        {"a truncated archive",
         std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
         Outcome::kMessageBoxAndExitOne},
        {"a corrupt archive", corrupt, Outcome::kMessageBoxAndExitOne},
        {"no archive at all", std::vector<std::uint8_t>(100, 0x41), Outcome::kMessageBoxAndExitOne},
        {"no markup entry", Package(kGoodMarkup, ProgramPassword(), "Other.xml"),
         Outcome::kMessageBoxAndExitOne},
        {"markup that is not well-formed", Package("<Window><Label></Button></Window>"),
         Outcome::kMessageBoxAndExitOne},
        {"an empty markup entry", Package(""), Outcome::kMessageBoxAndExitOne},
        {"markup of exactly 4 MiB", Package(MarkupOfSize(4 * 1024 * 1024)), Outcome::kRuns},
        {"markup one byte over 4 MiB", Package(MarkupOfSize(4 * 1024 * 1024 + 1)),
         Outcome::kMessageBoxAndExitOne},
    };
    for (const Case& c : cases) {
        Desktop own;
        DuiLib::ResetForTests();
        // Without this the "no resource" case would still find the good package registered by the
        // pass before it.
        resources::ClearAll();
        // No value means that nothing is registered; an empty vector registers a resource of zero
        // bytes. The two are separate cases with the same outcome.
        if (c.package)
            resources::Register(u"ZIPRES", MAKEINTRESOURCEW(kPackageId), *c.package);
        own.Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
        const HWND window = own.FindWindow(u"MainWnd");
        switch (c.outcome) {
        case Outcome::kRuns: {
            ASSERT_NE(window, nullptr) << c.what;
            EXPECT_FALSE(own.Finished()) << c.what;
            EXPECT_TRUE(own.MessageBoxes().empty()) << c.what;
            // An open window alone does not show that the markup was used, so the root of the
            // control tree is checked too.
            bool hasTree = false;
            own.Run(
                [&] { hasTree = MainWindowOf(window)->GetPaintManager().GetRoot() != nullptr; });
            EXPECT_TRUE(hasTree) << c.what;
            own.Press(VK_ESCAPE);
            EXPECT_TRUE(own.Finished()) << c.what;
            EXPECT_EQ(own.ExitCode(), 0) << c.what;
            break;
        }
        case Outcome::kMessageBoxAndExitOne:
            // No key is pressed on this path: the program must have ended by itself after its
            // message box.
            EXPECT_TRUE(own.Finished()) << c.what;
            EXPECT_EQ(own.ExitCode(), 1) << c.what;
            // This check is fatal because the lines below index the first box.
            ASSERT_EQ(own.MessageBoxes().size(), 1u) << c.what;
            EXPECT_EQ(own.MessageBoxes()[0].text, u"加载资源文件失败") << c.what;
            EXPECT_EQ(own.MessageBoxes()[0].caption, u"Duilib") << c.what;
            EXPECT_EQ(own.MessageBoxes()[0].type, MB_ICONERROR) << c.what;
            EXPECT_EQ(own.MessageBoxes()[0].owner, nullptr) << c.what;
            break;
        }
    }
}

} // namespace

// The input method shows what is being composed where the field's caret stands.
TEST_F(ProgramStartTest, TheCaretIsWhereTheFieldTypesAndGoneWithItsFocus) {
    RegisterEmbeddedResources();
    StartProgram();
    ASSERT_NE(main, nullptr);
    // The caret is asked for on the program's side; an empty result means that there is none at
    // the moment.
    auto caret = [&] {
        std::optional<RECT> place;
        Desk().Run([&] { place = host::CaretRect(); });
        return place;
    };
    RECT field{};
    Desk().Run([&] {
        // The field's place is relative to the window's client area, so it is moved by the client
        // origin on the screen before it is compared with the caret.
        field = MainWindowOf(main)->TextField()->GetPos();
        POINT origin{0, 0};
        ClientToScreen(main, &origin);
        OffsetRect(&field, origin.x, origin.y);
    });
    const std::optional<RECT> empty = caret();
    ASSERT_TRUE(empty);
    // PtInRect leaves out the right and bottom edges, so the caret's top left corner must lie
    // truly inside the field.
    EXPECT_TRUE(PtInRect(&field, {empty->left, empty->top}));
    EXPECT_GT(empty->bottom - empty->top, 8);

    Desk().Type(u"hello");
    const std::optional<RECT> typed = caret();
    ASSERT_TRUE(typed);
    // Five letters must move the caret by more than 10 pixels, and the unchanged top shows that
    // the text stayed on one line.
    EXPECT_GT(typed->left, empty->left + 10);
    EXPECT_EQ(typed->top, empty->top);

    // Tab takes the focus away from the field while the window stays open, so the caret has to
    // vanish with the control's focus.
    Desk().Press(VK_TAB);
    EXPECT_FALSE(caret());
}
