// The toolkit's own save dialog: built from markup held here, run modal for its owner.
#include "toolkit/window/SaveNameDialog.h"

#include "toolkit/controls/EditUI.h"
#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/window/NotifyUI.h"
#include "toolkit/window/WindowWnd.h"

#include <memory>

namespace DuiLib {

using namespace win32;

namespace {

// Asks for a file name in a modal window whose controls come from the markup below. Creating the
// window sends WM_CREATE, which builds the controls and fills in their texts; the modal loop then
// runs until Return, Escape or a button click posts a close. The answer travels in m_chosen, not
// in the close code, so it can still be read once the window is gone. The name attributes here
// must match the strings looked up in Build and compared in ReceiveNotification.
constexpr std::u16string_view kMarkup =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    u"<Window size=\"440,180\" caption=\"0,0,0,40\">"
    u"<Font name=\"微软雅黑\" size=\"14\" default=\"true\" />"
    u"<VerticalLayout bkcolor=\"#FFFFFFFF\" bordersize=\"1\" bordercolor=\"#FFCCCCCC\">"
    u"<Label name=\"title\" height=\"40\" textpadding=\"15,0,15,0\" bkcolor=\"#FFF0F0F0\" />"
    u"<Label name=\"folder\" height=\"30\" padding=\"15,8,15,0\" textcolor=\"#FF666666\""
    u" endellipsis=\"true\" />"
    u"<Edit name=\"name\" height=\"30\" padding=\"15,4,15,0\" bordersize=\"1\""
    u" bordercolor=\"#FFCCCCCC\" textpadding=\"5,2,2,2\" />"
    u"<Control />"
    u"<HorizontalLayout height=\"30\" padding=\"0,0,15,15\">"
    u"<Control />"
    u"<Button name=\"ok\" text=\"确定\" align=\"center\" width=\"80\" textcolor=\"#FFFFFFFF\" "
    u"bkcolor=\"#FF1AAD19\""
    u" hotbkcolor=\"#FF129611\" />"
    u"<Control width=\"10\" />"
    u"<Button name=\"cancel\" text=\"取消\" align=\"center\" width=\"80\" textcolor=\"#FFFFFFFF\""
    u" bkcolor=\"#FFED9C28\" hotbkcolor=\"#FFF7AE45\" />"
    u"</HorizontalLayout>"
    u"</VerticalLayout>"
    u"</Window>";

class SaveNameWnd final : public CWindowWnd, public INotifyUI {
public:
    // The texts are copied before the window exists because Build reads them while CreateWindowExW
    // is still running.
    SaveNameWnd(std::u16string_view title, std::u16string_view folder, std::u16string_view name)
        : m_title(title), m_folder(folder), m_name(name) {}

    std::u16string WindowClassName() const override { return u"SaveNameWnd"; }

    std::optional<std::u16string> Chosen() const { return m_chosen; }

    LRESULT RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Stops here without reaching the paint manager, which has no window until Build calls
        // Init.
        if (msg == WM_CREATE) {
            Build();
            return 0;
        }
        // Taken ahead of the paint manager, so that it cannot consume these two keys first.
        if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            wParam == VK_RETURN ? Accept() : CloseWithCode(IDCANCEL);
            return 0;
        }
        LRESULT result = 0;
        if (m_paintManager.MessageHandler(msg, wParam, lParam, result))
            return result;
        return CWindowWnd::RouteMessage(msg, wParam, lParam);
    }

    void ReceiveNotification(TNotifyUI& msg) override {
        // The null test must precede the name tests, which read through sender.
        if (msg.type != u"click" || msg.sender == nullptr)
            return;
        if (msg.sender->GetName() == u"ok")
            Accept();
        else if (msg.sender->GetName() == u"cancel")
            CloseWithCode(IDCANCEL);
    }

    // Runs at WM_NCDESTROY, while the members still exist. m_field is not reset here, so nothing
    // may use it afterwards.
    void AfterDestroy(HWND) override {
        m_paintManager.RemoveNotifier(this);
        m_paintManager.ReapObjects(m_paintManager.GetRoot());
    }

private:
    void Build() {
        m_paintManager.Init(m_hwnd);
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root =
            builder.Create(CDialogBuilder::Source::Markup(kMarkup), nullptr, &m_paintManager);
        if (!root) {
            CloseWithCode(IDCANCEL);
            return;
        }
        m_paintManager.AttachDialog(std::move(root));
        m_paintManager.AddNotifier(this);
        if (CControlUI* title = m_paintManager.FindControl(u"title"))
            title->SetText(m_title);
        if (CControlUI* folder = m_paintManager.FindControl(u"folder"))
            folder->SetText(m_folder);
        m_field = dynamic_cast<CEditUI*>(m_paintManager.FindControl(u"name"));
        if (m_field != nullptr) {
            m_field->SetText(m_name);
            m_field->SetSel(0, StemLength(m_name));
            m_paintManager.SetFocus(m_field);
        }
    }

    // The proposed name is selected up to its extension, so typing replaces the name only.
    static std::size_t StemLength(std::u16string_view name) {
        const std::size_t dot = name.rfind(u'.');
        return dot == std::u16string_view::npos || dot == 0 ? name.size() : dot;
    }

    // An empty name chooses nothing: the field keeps the focus.
    void Accept() {
        // A missing field counts as an empty name: OK then does nothing, while Cancel still
        // closes.
        const std::u16string name = m_field != nullptr ? m_field->GetText() : std::u16string();
        if (name.empty())
            return;
        m_chosen = name;
        CloseWithCode(IDOK);
    }

    CPaintManagerUI m_paintManager;
    std::u16string m_title;
    std::u16string m_folder;
    std::u16string m_name;
    CEditUI* m_field = nullptr;
    std::optional<std::u16string> m_chosen;
};

} // namespace

std::optional<std::u16string> RunSaveNameDialog(HWND owner, std::u16string_view title,
                                                std::u16string_view folder,
                                                std::u16string_view name) {
    SaveNameWnd dialog(title, folder, name);
    // Width and height repeat the size attribute of the markup's Window element; change both
    // together.
    if (dialog.OpenNative(owner, title, WS_POPUP | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME,
                          CW_USEDEFAULT, CW_USEDEFAULT, 440, 180) == nullptr)
        return std::nullopt;
    dialog.CentreOnOwner();
    dialog.RunModal();
    return dialog.Chosen();
}

} // namespace DuiLib
