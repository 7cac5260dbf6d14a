// The notice window: building from the program's own markup, laying out for the message, the
// close countdown, the buttons of the message boxes, and releasing itself once closed.
#include "framework/Toast.h"

#include "framework/ToastMarkup.h"
#include "toolkit/accessibility/ControlAccessible.h"

#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/RenderTarget.h"

#include "platform/core/Translation.h"

#include <algorithm>
#include <memory>

namespace DuiLib {

using namespace win32;

namespace {

constexpr UINT_PTR kCloseTimer = 20;
constexpr UINT kTickMs = 1000;
constexpr int kTicks = 3;
constexpr int kWrapWidth = 500;
// Room beside the message, and the smallest widths of the boxes.
constexpr int kMessageMargin = 100;
constexpr int kOkBoxMinWidth = 200;
constexpr int kOkCancelBoxMinWidth = 220;
constexpr int kInputBoxMinWidth = 250;
constexpr int kInputBoxHeight = 190;
// The top margin of a wrapped message, and the height of a timed notice's single line.
constexpr int kWrappedTopTimed = 15;
constexpr int kWrappedTopBox = 10;
constexpr int kTimedLineHeight = 60;

// A popup with the caption and system menu styles that the window base then takes away.
constexpr DWORD kToastStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Never activated and never in the task bar.
constexpr DWORD kToastExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // Only A to Z are folded, so other letters must match exactly.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

} // namespace

// Kept to the end of the process, like the main window: a notice still open then would need the
// toolkit's tables, which the exit may have destroyed before.
ToastRegistry& Toast::Registry() {
    static ToastRegistry& registry = *new ToastRegistry;
    return registry;
}

Toast* Toast::Open(HWND parent, std::u16string_view text, int style) {
    using translation::Translate;
    return Open(parent, text, style == ToastInput ? Translate(u"输入内容") : Translate(u"信息提示"),
                style);
}

Toast* Toast::Open(HWND parent, std::u16string_view text, std::u16string_view title, int style) {
    ToastRegistry& registry = Registry();
    if (registry.toastResourceId == 0) {
        MessageBoxW(nullptr, translation::Translate(u"DuiLib资源id为空！皮肤加载失败").c_str(),
                    translation::Translate(u"提醒").c_str(), MB_OK);
        return nullptr;
    }
    registry.ClearCurrent();
    std::unique_ptr<Toast> owned(new Toast);
    owned->m_message = text;
    owned->m_title = title;
    owned->m_style = style;
    Toast* toast = registry.Adopt(std::move(owned));

    // Held, so that a window destroyed during its own creation leaves the object to us.
    toast->m_running = true;
    const HWND hwnd = toast->OpenNative(parent, u"Toast", kToastStyle, kToastExStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    toast->m_running = false;
    if (hwnd == nullptr) {
        registry.Release(toast);
        return nullptr;
    }
    toast->ShowNative(false, true);
    return toast;
}

Toast* Toast::Current() {
    return Registry().Current();
}

Toast::~Toast() = default;

bool Toast::IsMessageBox() const {
    return m_style == ToastOk || m_style == ToastOkCancel || m_style == ToastInput;
}

UiString Toast::SkinFile() const {
    // Returns the markup text itself, not a file name. The three box styles share one layout, and
    // any other style gets the timed one, which has no title or buttons.
    return UiString(IsMessageBox() ? kToastBoxMarkup : kToastTimedMarkup);
}

int Toast::SkinSource() const {
    return Registry().toastResourceId != 0 ? FromPackageResource : FromFolder;
}

LPCWSTR Toast::SkinResourceId() const {
    return MAKEINTRESOURCEW(static_cast<WORD>(Registry().toastResourceId));
}

void Toast::OnSkinReady() {
    if (m_style == ToastTimed) {
        m_paintManager.GetAccessible().SetRole(AccessibleRole::Notification);
        m_countdown = kTicks;
        m_timerId = SetTimer(m_hwnd, kCloseTimer, kTickMs, nullptr);
    }
    m_messageLabel = dynamic_cast<CLabelUI*>(m_paintManager.FindControl(u"msgcon"));
    if (m_style != ToastTimed) {
        m_titleLabel = dynamic_cast<CLabelUI*>(m_paintManager.FindControl(u"toasttitle"));
        m_okButton = m_paintManager.FindControl(u"btn_toastok");
        m_cancelButton = m_paintManager.FindControl(u"btn_toastcancel");
        m_inputField = m_paintManager.FindControl(u"input");
        if (m_titleLabel != nullptr)
            m_titleLabel->SetText(m_title);
        if (m_style == ToastOkCancel && m_cancelButton != nullptr)
            m_cancelButton->SetVisible(true);
        if (m_style == ToastInput) {
            if (m_inputField != nullptr)
                m_inputField->SetVisible(true);
            if (m_cancelButton != nullptr)
                m_cancelButton->SetVisible(true);
        }
    }
    SetMessage(nullptr, nullptr);
}

Toast* Toast::SetMessage(const char16_t* text, const SIZE* size) {
    if (text != nullptr)
        m_message = text;
    if (m_messageLabel != nullptr && !m_message.empty()) {
        const SIZE measured = MeasureMessage(size);
        SIZE window = WindowSizeFor(measured);
        FitMessageLabel(measured, window);
        PlaceWindow(window);
    }
    ShowMessage();
    return this;
}

// The given size, or the message's as one line in the window's font 0.
SIZE Toast::MeasureMessage(const SIZE* given) {
    if (given != nullptr)
        return *given;
    const FontSpec* font = m_paintManager.GetFont(0);
    return MeasureText(CPaintManagerUI::ProcessMultiLanguageTokens(m_message),
                       font != nullptr ? *font : m_paintManager.GetDefaultFont(), DT_SINGLELINE,
                       0x3FFFFFFF);
}

// The message's width with its margin, the markup's height, and each box's minimum.
SIZE Toast::WindowSizeFor(SIZE text) const {
    RECT client{};
    GetClientRect(m_hwnd, &client);
    SIZE window{text.cx + kMessageMargin, client.bottom - client.top};
    if (m_style == ToastOk) {
        window.cx = std::max<LONG>(window.cx, kOkBoxMinWidth);
    } else if (m_style == ToastOkCancel) {
        window.cx = std::max<LONG>(window.cx, kOkCancelBoxMinWidth);
    } else if (m_style == ToastInput) {
        window.cx = std::max<LONG>(window.cx, kInputBoxMinWidth);
        window.cy = kInputBoxHeight;
    }
    return window;
}

// A message wider than the wrap width wraps, with a line more of height for every whole wrap
// width; a shorter one stays on one line.
void Toast::FitMessageLabel(SIZE text, SIZE& window) {
    UINT textStyle = m_messageLabel->GetTextStyle() | DT_CENTER | DT_VCENTER;
    if (text.cx > kWrapWidth) {
        m_messageLabel->SetPadding(
            {0, m_style == ToastTimed ? kWrappedTopTimed : kWrappedTopBox, 0, 0});
        textStyle = (textStyle & ~DT_SINGLELINE) | DT_WORDBREAK | DT_EDITCONTROL;
        window.cx = kWrapWidth;
        window.cy += text.cy * (text.cx / kWrapWidth);
    } else {
        textStyle = (textStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
        if (m_style == ToastTimed)
            m_messageLabel->SetFixedHeight(kTimedLineHeight);
    }
    m_messageLabel->SetTextStyle(textStyle);
}

// The window at its new size in the middle of the screen, draggable by all of it.
void Toast::PlaceWindow(SIZE window) {
    if (CControlUI* root = m_paintManager.GetRoot()) {
        root->SetPos({0, 0, window.cx, window.cy});
        root->Invalidate();
    }
    m_paintManager.SetCaptionRect({0, 0, 0, window.cy});
    MoveWindow(m_hwnd, (GetSystemMetrics(SM_CXSCREEN) - window.cx) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - window.cy) / 2, window.cx, window.cy, TRUE);
}

// The message in its label, drawn at once, above all windows.
void Toast::ShowMessage() {
    if (m_messageLabel != nullptr)
        m_messageLabel->SetText(m_message);
    SendMessageW(m_hwnd, WM_PAINT, 0, 0);
    UpdateWindow(m_hwnd);
    SetTopmost(true);
}

int Toast::Run() {
    CentreOnOwner();
    ShowNative(true, true);
    m_paintManager.GetShadow().show = true;
    if (m_shadow.GetHWND() == nullptr)
        m_shadow.Create(m_hwnd, m_paintManager);
    m_shadow.Follow();

    if (m_style == ToastTimed) {
        SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return ToastTimed;
    }
    if (m_style == ToastOk || m_style == ToastOkCancel) {
        // The loop and the result read this object: it is released here once they are done.
        m_running = true;
        RunModal();
        m_running = false;
        const int result = m_result;
        if (m_hwnd == nullptr)
            Registry().Release(this);
        return result;
    }
    MessageBoxW(nullptr, translation::Translate(u"方法调用出错").c_str(),
                translation::Translate(u"提示").c_str(), MB_OK);
    return m_result;
}

void Toast::Dismiss() {
    CloseWithCode(1);
    Registry().ClearCurrent();
}

// The shadow keeps to the notice wherever it moves and whatever its size.
void Toast::FollowShadow() {
    if (m_shadow.GetHWND() != nullptr)
        m_shadow.Follow();
}

LRESULT Toast::HandleSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
    const LRESULT result = WindowImplBase::HandleSize(msg, wParam, lParam, handled);
    FollowShadow();
    return result;
}

LRESULT Toast::HandleMove(UINT, WPARAM, LPARAM, bool& handled) {
    FollowShadow();
    handled = false;
    return 0;
}

LRESULT Toast::HandleDestroy(UINT, WPARAM, LPARAM, bool&) {
    m_shadow.Destroy();
    return 0;
}

void Toast::AfterDestroy(HWND hwnd) {
    WindowImplBase::AfterDestroy(hwnd);
    // Nothing refers to a closed notice; a running modal loop releases it itself.
    if (!m_running)
        Registry().Release(this);
}

LRESULT Toast::HandleTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    // Timers with another id, and ticks arriving after the countdown has ended, are left to the
    // base class.
    if (m_countdown == 0 || wParam != kCloseTimer) {
        handled = false;
        return 0;
    }
    if (m_countdown <= 1) {
        KillTimer(m_hwnd, m_timerId);
        // Zeroed before closing, so that a WM_TIMER still in the queue cannot dismiss the notice a
        // second time.
        m_countdown = 0;
        Dismiss();
    } else {
        --m_countdown;
    }
    handled = true;
    return 0;
}

void Toast::ReceiveNotification(TNotifyUI& msg) {
    if (msg.type != u"click" || msg.sender == nullptr)
        return;
    const std::u16string& name = msg.sender->GetName();
    const bool close = EqualsIgnoringCase(name, u"btn_toastclose");
    const bool ok = EqualsIgnoringCase(name, u"btn_toastok");
    const bool cancel = EqualsIgnoringCase(name, u"btn_toastcancel");
    if (!close && !ok && !cancel)
        return;
    // An input box reports through m_inputText and leaves m_result alone. OK with an empty field
    // keeps the box open and returns focus to it; close and cancel clear the text, so an empty
    // text means nothing was entered.
    if (m_style == ToastInput) {
        if (ok) {
            m_inputText = m_inputField != nullptr ? m_inputField->GetText() : std::u16string();
            if (m_inputText.empty()) {
                if (m_inputField != nullptr)
                    m_inputField->SetFocus();
                return;
            }
        } else {
            m_inputText.clear();
        }
    } else {
        // The close button gives 0, OK gives ToastOk, and cancel gives the value ToastOkCancel.
        m_result = close ? 0 : ok ? ToastOk : ToastOkCancel;
    }
    Dismiss();
}

} // namespace DuiLib
