// The main window's skin as the toolkit builds it, from the skin folder and from the built
// package: the controls the program looks up, the imported styles, and the sprite cells its
// caption buttons start with.
#include "../support/BuiltPackage.h"

#include "toolkit/controls/ButtonUI.h"
#include "toolkit/controls/ContainerUI.h"
#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintManagerUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DuiLib {
namespace {

// Every test here runs twice, once with the skin read from its source folder and once from the
// built package. SetUp selects the source, builds the window from QrcodeWnd.xml and lets Collect
// walk the control tree into a map by name and a flat list, which the tests then query. The
// resource settings are shared by the whole process, so they are reset before and after each test.
// Names and attribute values pass through Narrow to be compared and printed as UTF-8.
std::string Narrow(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

enum class From { kFolder, kPackage };

using testing::PackageBytes;
using testing::PackagePassword;

class MainWindowSkinTest : public ::testing::TestWithParam<From> {
protected:
    // The resource source must be set before Create, which reads the markup from it. A failed
    // ASSERT in here makes the framework skip the test body, so the tests can rely on a built
    // tree.
    void SetUp() override {
        ResetForTests();
        if (GetParam() == From::kFolder) {
            SetResourcePath(Utf8ToUtf16(VELLORA_SOURCE_DIR "/skin/Vellora"));
        } else {
            const std::string password = PackagePassword();
            ASSERT_FALSE(password.empty()) << "no VELLORA_SKIN_PASSWORD in the build's cache";
            ASSERT_FALSE(PackageBytes().empty()) << "the skin package was not built";
            SetResourceZip(PackageBytes().data(), PackageBytes().size(), password.c_str());
        }
        m_root =
            m_builder.Create(CDialogBuilder::Source::Markup(u"QrcodeWnd.xml"), nullptr, &m_manager);
        ASSERT_NE(m_root, nullptr) << "the skin does not build";
        Collect(m_root.get());
    }
    void TearDown() override { ResetForTests(); }

    // Visits a control before its children. Unnamed controls reach only the flat list, and when a
    // name occurs twice the control visited later takes its place in the map. The stored pointers
    // own nothing; the tree under m_root does.
    void Collect(CControlUI* control) {
        if (!control->GetName().empty())
            m_named[Narrow(control->GetName())] = control;
        m_all.push_back(control);
        if (auto* container = dynamic_cast<CContainerUI*>(control))
            for (int i = 0; i < container->GetCount(); ++i)
                Collect(container->GetItemAt(i));
    }
    // Gives null both for a missing name and for a control that is no button. The count comes
    // first because operator[] would add an empty entry for an unknown name.
    CButtonUI* Button(const std::string& name) {
        return m_named.count(name) ? dynamic_cast<CButtonUI*>(m_named[name]) : nullptr;
    }

    // Members are destroyed in reverse order, so the control tree goes while the manager and
    // builder it was made with still exist.
    CPaintManagerUI m_manager;
    CDialogBuilder m_builder;
    std::unique_ptr<CControlUI> m_root;
    std::map<std::string, CControlUI*> m_named;
    std::vector<CControlUI*> m_all;
};

TEST_P(MainWindowSkinTest, HasEveryControlTheProgramLooksUpWithItsClass) {
    const struct {
        const char* name;
        const char16_t* cls;
    } cases[] = {
        {"qrcode_content", u"CRichEditUI"}, {"qrcode_img", u"CLabelUI"},
        {"detect_qrcode", u"CButtonUI"},    {"copy_text", u"CButtonUI"},
        {"copy_img", u"CButtonUI"},         {"save_img", u"CButtonUI"},
        {"btn_min", u"CButtonUI"},          {"btn_max", u"CButtonUI"},
        {"btn_top", u"CButtonUI"},          {"btn_close", u"CButtonUI"},
    };
    for (const auto& c : cases) {
        // The test has to stop on a missing name, as the lookup below would otherwise insert a
        // null pointer and call through it.
        ASSERT_TRUE(m_named.count(c.name)) << c.name << " is missing";
        // The reported class name must match exactly, so a derived control that reports a name of
        // its own would not pass.
        EXPECT_EQ(Narrow(m_named[c.name]->GetClass()), Narrow(c.cls)) << c.name;
    }
}

TEST_P(MainWindowSkinTest, HasATextControlWithALink) {
    bool found = false;
    // Both the opening and the closing mark must occur in the text of the same control; one such
    // control is enough.
    for (const CControlUI* control : m_all)
        if (control->GetClass() == u"CTextUI" &&
            control->GetText().find(u"{a http") != std::u16string::npos &&
            control->GetText().find(u"{/a}") != std::u16string::npos)
            found = true;
    EXPECT_TRUE(found) << "no Text control with a link to open";
}

TEST_P(MainWindowSkinTest, ImportedStylesAndFontsReachTheWindow) {
    // The fonts and styles live in styles.xml; only the import brings them in.
    const FontSpec* font = m_manager.GetFont(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Narrow(font->face), "微软雅黑");
    // Font 0 must also be the default font, compared as a whole and not just by its face.
    EXPECT_EQ(m_manager.GetDefaultFont(), *font);
    for (const char* name : {"detect_qrcode", "copy_text", "copy_img", "save_img"}) {
        ASSERT_NE(Button(name), nullptr) << name;
        EXPECT_EQ(Button(name)->GetFixedHeight(), 36) << name;
    }
    for (const char* name : {"btn_min", "btn_max", "btn_top", "btn_close"}) {
        ASSERT_NE(Button(name), nullptr) << name;
        EXPECT_EQ(Button(name)->GetFixedWidth(), 35) << name;
        EXPECT_EQ(Button(name)->GetFixedHeight(), 27) << name;
    }
}

// Cell(112) gives source='0,112,35,139', a cell 35 wide and 27 high. The result is compared as
// text, so spacing and the order of the parts in the skin count too.
std::string Cell(int top) {
    return "file='com/sbtn/tbtn.png' source='0," + std::to_string(top) + ",35," +
           std::to_string(top + 27) + "' dest='0,0,35,27'";
}

TEST_P(MainWindowSkinTest, CaptionButtonsStartWithTheCellsOfTheWindowsFirstState) {
    // The window opens restored and in the topmost band; the chrome changes these images only
    // on the first resize or click, so the skin's own must match that state.
    const struct {
        const char* name;
        // Each value is the top row of a cell and a multiple of 28, one more than the cell's
        // height: the cell at 112 ends before row 139 and the next starts at 140.
        int normal, hot, pushed;
    } cases[] = {
        {"btn_max", 112, 140, 196},
        {"btn_top", 280, 308, 252},
    };
    for (const auto& c : cases) {
        CButtonUI* button = Button(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(Narrow(button->GetNormalImage()), Cell(c.normal)) << c.name;
        EXPECT_EQ(Narrow(button->GetHotImage()), Cell(c.hot)) << c.name;
        EXPECT_EQ(Narrow(button->GetPushedImage()), Cell(c.pushed)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(FolderAndPackage, MainWindowSkinTest,
                         ::testing::Values(From::kFolder, From::kPackage), [](const auto& info) {
                             // The suffix becomes part of the test's name, so a failure shows
                             // which of the two sources it came from.
                             return info.param == From::kFolder ? "FromSkinFolder" : "FromPackage";
                         });

} // namespace
} // namespace DuiLib
