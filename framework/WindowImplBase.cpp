// The base of every window of the program: one native window joined with one paint manager,
// skin loading at creation, message routing through overridable handlers, and notification
// routing by type.
#include "framework/WindowImplBase.h"

#include "framework/RichEditMenu.h"

#include "toolkit/accessibility/ControlAccessible.h"
#include "toolkit/core/Values.h"
#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/markup/SkinFiles.h"

#include "platform/core/Log.h"
#include "platform/core/Translation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace DuiLib {

using namespace win32;

namespace {

constexpr WindowImplBase::MessageRoute kRoutes[] = {
    {WM_CREATE, &WindowImplBase::HandleCreate},
    {WM_DESTROY, &WindowImplBase::HandleDestroy},
    {WM_SIZE, &WindowImplBase::HandleSize},
    {WM_MOVE, &WindowImplBase::HandleMove},
    {WM_SETFOCUS, &WindowImplBase::HandleSetFocus},
    {WM_KILLFOCUS, &WindowImplBase::HandleKillFocus},
    {WM_CLOSE, &WindowImplBase::HandleClose},
    {WM_GETMINMAXINFO, &WindowImplBase::HandleGetMinMaxInfo},
    {WM_NCCALCSIZE, &WindowImplBase::HandleNcCalcSize},
    {WM_NCHITTEST, &WindowImplBase::HandleNcHitTest},
    {WM_NCPAINT, &WindowImplBase::HandleNcPaint},
    {WM_NCACTIVATE, &WindowImplBase::HandleNcActivate},
    {WM_KEYDOWN, &WindowImplBase::HandleKeyDown},
    {WM_CHAR, &WindowImplBase::HandleChar},
    {WM_SYSCOMMAND, &WindowImplBase::HandleSysCommand},
    {WM_TIMER, &WindowImplBase::HandleTimer},
    {WM_MOUSEMOVE, &WindowImplBase::HandleMouseMove},
    {WM_LBUTTONDOWN, &WindowImplBase::HandleLButtonDown},
    {WM_LBUTTONUP, &WindowImplBase::HandleLButtonUp},
    {WM_RBUTTONDOWN, &WindowImplBase::HandleRButtonDown},
    {WM_RBUTTONUP, &WindowImplBase::HandleRButtonUp},
    {WM_MOUSEWHEEL, &WindowImplBase::HandleMouseWheel},
    {WM_MOUSEHOVER, &WindowImplBase::HandleMouseHover},
    {WM_MENU_ITEM_CHOSEN, &WindowImplBase::HandleMenuCommand},
};

// Wraps a member hook in a plain function that fits a NotifyMap entry. The downcast is valid
// because the map is handed out by a WindowImplBase, so the pump it is called with must be the
// base part of one.
template <void (WindowImplBase::*Hook)(TNotifyUI&)>
void CallHook(CNotifyPump& pump, TNotifyUI& msg) {
    (static_cast<WindowImplBase&>(pump).*Hook)(msg);
}

// The copies of package resources that the toolkit may read. A copy is made once per distinct
// content and never released.
const std::uint8_t* KeepPackageCopy(const std::uint8_t* bytes, std::size_t size) {
    // Growth of the outer vector moves the inner ones, and a moved vector keeps its heap block, so
    // pointers returned earlier stay valid.
    static std::vector<std::vector<std::uint8_t>> copies;
    // Content is compared, not the address, so windows that use the same package share one copy.
    // The size test comes first to keep memcmp inside both blocks.
    for (const auto& copy : copies)
        if (copy.size() == size && std::memcmp(copy.data(), bytes, size) == 0)
            return copy.data();
    copies.emplace_back(bytes, bytes + size);
    return copies.back().data();
}

} // namespace

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() = default;

// The span only views the table, which is why the table is static: a local array would be gone
// when the caller reads it.
std::span<const CNotifyPump::Entry> WindowImplBase::NotifyMap() const {
    static const Entry kMap[] = {
        {u"click", CallHook<&WindowImplBase::HandleClick>},
        {u"itemclick", CallHook<&WindowImplBase::HandleItemClick>},
        {u"itemdbclick", CallHook<&WindowImplBase::HandleItemDoubleClick>},
        {u"itemselect", CallHook<&WindowImplBase::HandleItemSelect>},
        {u"selectchanged", CallHook<&WindowImplBase::HandleSelectChanged>},
        {u"valuechanged", CallHook<&WindowImplBase::HandleValueChanged>},
        {u"itemactivate", CallHook<&WindowImplBase::HandleItemActivate>},
        {u"headerclick", CallHook<&WindowImplBase::HandleHeaderClick>},
        {u"tabselect", CallHook<&WindowImplBase::HandleTabSelect>},
        {u"return", CallHook<&WindowImplBase::HandleReturn>},
        {u"mouseenter", CallHook<&WindowImplBase::HandleMouseEnter>},
        {u"mouseleave", CallHook<&WindowImplBase::HandleMouseLeave>},
    };
    return kMap;
}

std::span<const WindowImplBase::MessageRoute> WindowImplBase::MessageRoutes() const {
    return kRoutes;
}

LRESULT WindowImplBase::RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = true;
    const std::span<const MessageRoute> routes = MessageRoutes();
    const auto route = std::find_if(routes.begin(), routes.end(),
                                    [msg](const MessageRoute& r) { return r.msg == msg; });
    if (route != routes.end()) {
        const LRESULT result = (this->*(route->handler))(msg, wParam, lParam, handled);
        if (handled)
            return result;
    }
    handled = false;
    const LRESULT other = HandleOtherMessage(msg, wParam, lParam, handled);
    if (handled)
        return other;
    LRESULT managed = 0;
    if (m_paintManager.MessageHandler(msg, wParam, lParam, managed))
        return managed;
    return CWindowWnd::RouteMessage(msg, wParam, lParam);
}

// Takes back the two registrations made in HandleCreate before the control tree is handed over for
// reaping, so the manager no longer has this window as filter or notifier by then.
void WindowImplBase::AfterDestroy(HWND) {
    m_paintManager.RemovePreMessageFilter(this);
    m_paintManager.RemoveNotifier(this);
    m_paintManager.ReapObjects(m_paintManager.GetRoot());
}

BOOL WindowImplBase::SetTopmost(bool topmost) {
    const BOOL done = SetWindowPos(m_hwnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                   SWP_NOMOVE | SWP_NOSIZE);
    if (m_topmostButton != nullptr)
        m_topmostButton->GetAccessible().SetPressed(IsTopmost());
    return done;
}

// Asks the native window instead of keeping a flag, so the answer also holds after a change made
// without SetTopmost.
bool WindowImplBase::IsTopmost() const {
    return (static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0;
}

// True means the key was used up. Return also arrives here from FilterMessage, but the base does
// nothing with it.
bool WindowImplBase::HandleDefaultKey(WPARAM key) {
    if (key == VK_ESCAPE) {
        CloseWithCode(1);
        return true;
    }
    return false;
}

// Declining lets the close go on to the later receivers. An override that leaves handled true
// stops it there, and the window stays open unless the override closes it.
LRESULT WindowImplBase::HandleClose(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

// Leaves handled true, so the message ends here and Windows never draws its standard frame.
LRESULT WindowImplBase::HandleNcPaint(UINT, WPARAM, LPARAM, bool&) {
    return 0;
}

LRESULT WindowImplBase::HandleMouseWheel(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMouseHover(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleChar(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleCreate(UINT, WPARAM, LPARAM, bool&) {
    const LONG style = GetWindowLongW(m_hwnd, GWL_STYLE);
    SetWindowLongW(m_hwnd, GWL_STYLE,
                   static_cast<LONG>((static_cast<DWORD>(style) & ~WS_CAPTION) | WS_CLIPSIBLINGS |
                                     WS_CLIPCHILDREN));

    RECT client{};
    GetClientRect(m_hwnd, &client);
    SetWindowPos(m_hwnd, nullptr, client.left, client.top, client.right - client.left,
                 client.bottom - client.top, SWP_FRAMECHANGED);

    m_paintManager.Init(m_hwnd);
    m_paintManager.AddPreMessageFilter(this);

    PrepareResourcePath();

    switch (SkinSource()) {
    case FromPackageFile:
        CPaintManagerUI::SetResourceZip(SkinPackageFile(), SkinPassword());
        break;
    case FromPackageResource:
        if (!PreparePackageResource()) {
            log::Error("skin", "the skin package resource is missing or empty");
            FailSkinLoad();
        }
        break;
    default:
        break;
    }

    std::unique_ptr<CControlUI> root = BuildSkin();
    if (!root)
        FailSkinLoad();

    m_paintManager.AttachDialog(std::move(root));
    m_paintManager.AddNotifier(this);

    m_maxButton = m_paintManager.FindControl(u"btn_max");
    m_topmostButton = dynamic_cast<CButtonUI*>(m_paintManager.FindControl(u"btn_top"));

    OnSkinReady();
    return 0;
}

// A window without its skin is of no use: the process ends after saying so.
void WindowImplBase::FailSkinLoad() {
    MessageBoxW(nullptr, translation::Translate(u"加载资源文件失败").c_str(), u"Duilib",
                MB_ICONERROR);
    ExitProcess(1);
}

// The first window fixes the resource path for the process.
void WindowImplBase::PrepareResourcePath() {
    UiString path = CPaintManagerUI::GetResourcePath();
    if (path.empty())
        path = CPaintManagerUI::GetInstancePath() + SkinFolder();
    CPaintManagerUI::SetResourcePath(path);
}

bool WindowImplBase::PreparePackageResource() {
    const HMODULE module = CPaintManagerUI::GetInstance();
    const HRSRC resource = FindResourceW(module, SkinResourceId(), u"ZIPRES");
    if (resource == nullptr)
        return false;
    const HGLOBAL data = LoadResource(module, resource);
    if (data == nullptr)
        return false;
    const DWORD size = SizeofResource(module, resource);
    if (size == 0)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(data));
    if (bytes == nullptr)
        return false;
    CPaintManagerUI::SetResourceZip(KeepPackageCopy(bytes, size), size, SkinPassword());
    return true;
}

// SkinFile is read in two ways. For FromMarkupResource it is a number in text form, so "101"
// selects the "xml" resource with id 101; for the other sources it goes to the builder as markup.
std::unique_ptr<CControlUI> WindowImplBase::BuildSkin() {
    const UiString file = SkinFile();
    const CDialogBuilder::Source source =
        SkinSource() == FromMarkupResource
            ? CDialogBuilder::Source::Resource(static_cast<UINT>(ParseInt(file).value), u"xml")
            : CDialogBuilder::Source::Markup(file);
    CDialogBuilder builder;
    // The window passes itself as the callback, which is how CreateCustomControl takes part in the
    // build.
    return builder.Create(source, this, &m_paintManager);
}

LRESULT WindowImplBase::HandleKeyDown(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleKillFocus(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleSetFocus(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleLButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleLButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleRButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleRButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMouseMove(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

// Sees messages without a row in kRoutes and also those whose own handler declined. An override
// must set handled to true to claim one.
LRESULT WindowImplBase::HandleOtherMessage(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMove(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMenuCommand(UINT, WPARAM, LPARAM, bool&) {
    RunChosenRichEditCommand();
    return 0;
}

LRESULT WindowImplBase::HandleTimer(UINT, WPARAM, LPARAM, bool& handled) {
    // Declined so that timer messages reach the paint manager. An override should claim only its
    // own timers.
    handled = false;
    return 0;
}

void WindowImplBase::ReceiveNotification(TNotifyUI& msg) {
    // The rich-edit context menu opens here; nothing else sees the notification.
    if (msg.type == u"rbtn_richedit") {
        OpenRichEditMenu(msg, m_paintManager);
        return;
    }
    LoopDispatch(msg);
}

// Reports through the result alone and leaves handled as the caller set it: Escape closes the
// window and gives 1, while Return gives 0 unless HandleDefaultKey is overridden.
LRESULT WindowImplBase::FilterMessage(UINT msg, WPARAM wParam, LPARAM, bool&) {
    if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE))
        return HandleDefaultKey(wParam) ? 1 : 0;
    return 0;
}

// Null means that this window has no control of its own for the class name. An override hands
// ownership of a new control to the caller.
std::unique_ptr<CControlUI> WindowImplBase::CreateCustomControl(std::u16string_view) {
    return nullptr;
}

} // namespace DuiLib
