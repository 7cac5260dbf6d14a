// The program in the user's language: with the English catalog of the build tree every text of
// the window, its menu, notices and save dialog is English and fits its button; with C, POSIX,
// Chinese or no language the texts are the program's own, exactly.
#include "support/RunningMainWindow.h"

#include "framework/MenuWnd.h"
#include "framework/Toast.h"
#include "toolkit/controls/ButtonUI.h"
#include "toolkit/controls/ContainerUI.h"
#include "toolkit/menu/MenuUI.h"
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/RenderTarget.h"

#include "platform/core/Translation.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win32;
using Texts = std::vector<std::u16string>;

// Holds one folder for each language, and the label test uses the folder names as the languages to
// start with.
const std::string kCatalogs = std::string(VELLORA_BINARY_DIR) + "/share/locale";

// The first range takes in CJK punctuation, kana and the common ideographs, the second the
// full-width forms: "检" is U+68C0 and "？" is U+FF1F. Characters outside the basic plane come as
// surrogates and are not matched.
bool HasChinese(std::u16string_view text) {
    for (const char16_t unit : text)
        if ((unit >= 0x3000 && unit <= 0x9FFF) || (unit >= 0xFF00 && unit <= 0xFFEF))
            return true;
    return false;
}

// Visits a control before its children, depth first. A null control is skipped, so callers can
// pass the root or an item unchecked.
void ForEachControl(DuiLib::CControlUI* control,
                    const std::function<void(DuiLib::CControlUI&)>& visit) {
    if (control == nullptr)
        return;
    visit(*control);
    if (auto* container = dynamic_cast<DuiLib::CContainerUI*>(control))
        for (int i = 0; i < container->GetCount(); ++i)
            ForEachControl(container->GetItemAt(i), visit);
}

// The program started with `languages` as its user's choice.
class InLanguage : public vellora::test::RunningMainWindow {
protected:
    // The language and the scale have to be set before the base class starts the program, since
    // the window is built with them.
    void Start(const std::string& languages, int scale = 1) {
        translation::BindTextDomain("vellora", kCatalogs, languages, "zh");
        options.scale = scale;
        RunningMainWindow::SetUp();
    }
    // Left empty on purpose: the framework calls it before the test body, when no language has
    // been chosen yet. Tests call Start instead.
    void SetUp() override {}
    void TearDown() override {
        // There may be no running program, as when a test has already taken it down itself.
        if (desk)
            RunningMainWindow::TearDown();
        // The binding holds for the whole process, so it goes back to the program's own texts for
        // the next test.
        translation::BindTextDomain("vellora", kCatalogs, "C", "zh");
    }

    // Every text, tooltip and hint of the window's controls.
    Texts WindowTexts() {
        Texts texts;
        desk->Run([&] {
            ForEachControl(Window().GetPaintManager().GetRoot(), [&](DuiLib::CControlUI& c) {
                for (const std::u16string& text : {c.GetText(), c.GetToolTip()})
                    if (!text.empty())
                        texts.push_back(text);
                // The field's hint is neither its text nor its tooltip and is collected
                // separately.
                if (auto* field = dynamic_cast<DuiLib::CRichEditUI*>(&c))
                    texts.push_back(field->GetPlaceholder());
            });
        });
        return texts;
    }
    std::u16string TextOf(std::u16string_view name) {
        std::u16string text;
        desk->Run([&] { text = Window().GetPaintManager().FindControl(name)->GetText(); });
        return text;
    }
    std::u16string TooltipOf(std::u16string_view name) {
        std::u16string text;
        desk->Run([&] { text = Window().GetPaintManager().FindControl(name)->GetToolTip(); });
        return text;
    }
    Texts MenuTexts() {
        desk->RightClick(CentreOf(u"qrcode_content"));
        Texts texts;
        desk->Run([&] {
            DuiLib::CMenuWnd* menu = DuiLib::CMenuWnd::GetCurrentMenu();
            // A failed ASSERT leaves only this lambda; the list then stays empty and the caller's
            // comparison fails too.
            ASSERT_NE(menu, nullptr);
            for (int i = 0; i < menu->GetMenuUI()->GetCount(); ++i)
                texts.push_back(menu->GetMenuUI()->GetItemAt(i)->GetText());
        });
        desk->Press(VK_ESCAPE);
        return texts;
    }
    // The notice of a command that needs text, and the save dialog's title and filter names.
    Texts CommandTexts() {
        // The field must still be empty here, as the notice wanted is the one that asks for text.
        // The pause afterwards gives it time to go before the next command.
        ClickButton(u"copy_text");
        Texts texts = Notices();
        desk->Advance(std::chrono::seconds(4));
        SetText(u"saved");
        desk->AnswerSaveDialog(std::nullopt);
        ClickButton(u"save_img");
        // Avoids reading a record that does not exist; the shortened list then fails the caller's
        // comparison.
        if (desk->SaveDialogs().size() != 1)
            return texts;
        const headless::SaveDialogRecord& dialog = desk->SaveDialogs()[0];
        texts.push_back(dialog.title);
        for (const auto& [name, pattern] : dialog.filters)
            texts.push_back(name);
        return texts;
    }
};

TEST_F(InLanguage, EnglishGivesEveryTextOfTheWindowItsMenuNoticesAndSaveDialogInEnglish) {
    // A list in order of preference: the regional English is served by the English catalog, and
    // French, the second choice, is not used.
    Start("en_GB.UTF-8:fr");
    for (const std::u16string& text : WindowTexts())
        EXPECT_FALSE(HasChinese(text)) << "untranslated: " << testing::PrintToString(text);
    EXPECT_EQ(TextOf(u"copy_img"), u"Copy image");
    EXPECT_EQ(TooltipOf(u"btn_close"), u"Close");
    EXPECT_EQ(MenuTexts(),
              (Texts{u"Undo", u"Cut", u"Copy", u"Paste", u"Select all", u"Select all and copy"}));
    EXPECT_EQ(CommandTexts(),
              (Texts{u"Please enter text", u"Save to", u"PNG image", u"All files"}));
}

// The box's own markup, built from the program's text, is translated as the skin is.
TEST_F(InLanguage, EnglishGivesTheMessageBoxItsTitleButtonsAndTooltipInEnglish) {
    Start("en");
    Texts texts;
    desk->Run([&] {
        // The box is opened without an owner, so its texts are tested apart from the main
        // window's.
        DuiLib::Toast* box = DuiLib::Toast::Open(nullptr, u"message", DuiLib::ToastOkCancel);
        ASSERT_NE(box, nullptr);
        DuiLib::CPaintManagerUI& paint = box->GetPaintManager();
        for (const char16_t* name : {u"toasttitle", u"btn_toastok", u"btn_toastcancel"})
            texts.push_back(paint.FindControl(name)->GetText());
        texts.push_back(paint.FindControl(u"btn_toastclose")->GetToolTip());
        box->Dismiss();
    });
    EXPECT_EQ(texts, (Texts{u"Information", u"OK", u"Cancel", u"Close"}));
}

TEST_F(InLanguage, ATextTooLongForACodeIsSaidInEnglishOverThePicture) {
    Start("en");
    // A QR code holds at most 2953 bytes in byte mode, at version 40 with the lowest error
    // correction, so this text is one byte too long.
    SetText(std::u16string(2954, u'a'));
    std::u16string reason;
    desk->Run([&] { reason = Window().PictureLabel()->GetText(); });
    EXPECT_EQ(reason, u"Text too long for a QR code");
}

// Each label measured in its own font against its button, as wide as the layout made it, in
// every language with a catalog in the build tree.
TEST_F(InLanguage, LabelsFitTheirButtonsAtBothScalesInEveryLanguage) {
    // Counted so that an empty catalog folder fails the test instead of passing with nothing
    // measured.
    int languages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCatalogs)) {
        ++languages;
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(entry.path().filename().string() + " at scale " + std::to_string(scale));
            Start(entry.path().filename().string(), scale);
            // Without this check a catalog that was not bound would have the Chinese labels
            // measured in its place.
            ASSERT_EQ(translation::BoundLanguage(), entry.path().filename().string());
            int buttons = 0;
            desk->Run([&] {
                ForEachControl(Window().GetPaintManager().GetRoot(), [&](DuiLib::CControlUI& c) {
                    auto* button = dynamic_cast<DuiLib::CButtonUI*>(&c);
                    if (button == nullptr || button->GetText().empty())
                        return;
                    ++buttons;
                    const RECT pos = button->GetPos();
                    const RECT padding = button->GetTextPadding();
                    // The single-line flag and the large width keep the measured text from being
                    // wrapped. A button 120 wide with a padding of 10 on both sides leaves room
                    // for 92, as 8 more are kept free.
                    const SIZE text = DuiLib::MeasureText(button->GetText(), button->GetFontSpec(),
                                                          DuiLib::DT_SINGLELINE, 10000);
                    EXPECT_LE(text.cx, pos.right - pos.left - padding.left - padding.right - 8)
                        << testing::PrintToString(button->GetText());
                });
            });
            // Buttons without a label are passed over above, so the count shows that the four with
            // one were really measured.
            EXPECT_EQ(buttons, 4);
            // Each round starts a program of its own, so the running one has to be closed first.
            RunningMainWindow::TearDown();
        }
    }
    EXPECT_GE(languages, 1);
}

class OwnTexts : public InLanguage, public ::testing::WithParamInterface<const char*> {};

TEST_P(OwnTexts, AreShownExactlyAsTheyAre) {
    Start(GetParam());
    // An empty name means that no catalog is in use, which separates these cases from a catalog
    // that merely repeats the Chinese texts.
    EXPECT_EQ(translation::BoundLanguage(), "");
    EXPECT_EQ(TextOf(u"detect_qrcode"), u"检测二维码");
    EXPECT_EQ(TooltipOf(u"detect_qrcode"), u"识别屏幕上的二维码");
    EXPECT_EQ(TextOf(u"help_link"),
              u"检测时窗口会暂时隐藏。{a https://www.qrcode.com/en/about/}什么是二维码？{/a}");
    EXPECT_EQ(MenuTexts(), (Texts{u"撤销", u"剪切", u"复制", u"粘贴", u"全选", u"全选并复制"}));
    EXPECT_EQ(CommandTexts(), (Texts{u"请输入文本", u"保存到", u"PNG图片", u"所有文件"}));
}

// In "zh_TW:en" Chinese comes first, so the English catalog must not be taken although it is
// available.
INSTANTIATE_TEST_SUITE_P(Languages, OwnTexts,
                         ::testing::Values("C", "POSIX", "C.UTF-8", "zh_CN.UTF-8", "zh_TW:en", ""),
                         [](const auto& info) {
                             std::string name;
                             // Test names allow only letters, digits and underscores:
                             // "zh_CN.UTF-8" becomes "zh_CN_UTF_8". The empty language would give
                             // no name at all and is called "none".
                             for (const char c : std::string(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name.empty() ? std::string("none") : name;
                         });

} // namespace
