// The notice window: building from the program's own markup, laying out for the message, the
// close countdown, the buttons of the message boxes, and releasing itself once closed.
#include "framework/Toast.h"

#include "framework/ToastMarkup.h"

#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/RenderTarget.h"

#include "platform/core/Translation.h"

#include <algorithm>
#include <memory>
#include <vector>

int toastResourceId = 0;

namespace DuiLib {

using namespace win32;

namespace {

constexpr UINT_PTR kCloseTimer = 20;
constexpr UINT kTickMs = 1000;
constexpr int kTicks = 3;
constexpr int kWrapWidth = 500;

// Every notice object lives here from Open until its window is gone.
std::vector<std::unique_ptr<Toast>>& LiveToasts() {
    static std::vector<std::unique_ptr<Toast>> toasts;
    return toasts;
}

Toast* s_current = nullptr;

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

void Release(Toast* toast) {
    if (s_current == toast)
        s_current = nullptr;
    auto& toasts = LiveToasts();
    const auto it = std::find_if(toasts.begin(), toasts.end(),
                                 [toast](const auto& owned) { return owned.get() == toast; });
    if (it != toasts.end())
        toasts.erase(it);
}

} // namespace

Toast* Toast::Open(HWND parent, std::u16string_view text, int style) {
    using translation::Translate;
    return Open(parent, text, style == ToastInput ? Translate(u"输入内容") : Translate(u"信息提示"),
                style);
}

Toast* Toast::Open(HWND parent, std::u16string_view text, std::u16string_view title, int style) {
    if (toastResourceId == 0) {
        MessageBoxW(nullptr, translation::Translate(u"DuiLib资源id为空！皮肤加载失败").c_str(),
                    translation::Translate(u"提醒").c_str(), MB_OK);
        return nullptr;
    }
    s_current = nullptr;
    std::unique_ptr<Toast> owned(new Toast);
    Toast* toast = owned.get();
    toast->m_message = text;
    toast->m_title = title;
    toast->m_style = style;
    LiveToasts().push_back(std::move(owned));
    s_current = toast;

    // Held, so that a window destroyed during its own creation leaves the object to us.
    toast->m_running = true;
    const HWND hwnd = toast->OpenNative(parent, u"Toast", 0x86C80000, 0x08000180, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    toast->m_running = false;
    if (hwnd == nullptr) {
        Release(toast);
        return nullptr;
    }
    toast->ShowNative(false, true);
    return toast;
}

Toast* Toast::Current() {
    return s_current;
}

Toast::~Toast() = default;

bool Toast::IsMessageBox() const {
    return m_style == ToastOk || m_style == ToastOkCancel || m_style == ToastInput;
}

UiString Toast::SkinFile() const {
    return UiString(IsMessageBox() ? kToastBoxMarkup : kToastTimedMarkup);
}

int Toast::SkinSource() const {
    return toastResourceId != 0 ? FromPackageResource : FromFolder;
}

LPCWSTR Toast::SkinResourceId() const {
    return MAKEINTRESOURCEW(static_cast<WORD>(toastResourceId));
}

void Toast::OnSkinReady() {
    if (m_style == ToastTimed) {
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
        SIZE measured{};
        if (size != nullptr) {
            measured = *size;
        } else {
            const FontSpec* font = m_paintManager.GetFont(0);
            measured = MeasureText(CPaintManagerUI::ProcessMultiLanguageTokens(m_message),
                                   font != nullptr ? *font : m_paintManager.GetDefaultFont(),
                                   DT_SINGLELINE, 0x3FFFFFFF);
        }
        const int w = measured.cx;
        const int h = measured.cy;

        RECT client{};
        GetClientRect(m_hwnd, &client);
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

        int width = w + 100;
        int height = client.bottom - client.top;
        if (m_style == ToastOk)
            width = std::max(width, 200);
        else if (m_style == ToastOkCancel)
            width = std::max(width, 220);
        else if (m_style == ToastInput) {
            height = 190;
            width = std::max(width, 250);
        }

        UINT textStyle = m_messageLabel->GetTextStyle() | DT_CENTER | DT_VCENTER;
        if (w > kWrapWidth) {
            m_messageLabel->SetPadding({0, m_style == ToastTimed ? 15 : 10, 0, 0});
            textStyle = (textStyle & ~DT_SINGLELINE) | DT_WORDBREAK | DT_EDITCONTROL;
            width = kWrapWidth;
            height += h * (w / kWrapWidth);
        } else {
            textStyle = (textStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
            if (m_style == ToastTimed)
                m_messageLabel->SetFixedHeight(60);
        }
        m_messageLabel->SetTextStyle(textStyle);

        if (CControlUI* root = m_paintManager.GetRoot()) {
            root->SetPos({0, 0, width, height});
            root->Invalidate();
        }
        m_paintManager.SetCaptionRect({0, 0, 0, height});
        MoveWindow(m_hwnd, (screenWidth - width) / 2, (screenHeight - height) / 2, width, height,
                   TRUE);
    }
    if (m_messageLabel != nullptr)
        m_messageLabel->SetText(m_message);
    SendMessageW(m_hwnd, WM_PAINT, 0, 0);
    UpdateWindow(m_hwnd);
    SetTopmost(true);
    return this;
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
            Release(this);
        return result;
    }
    MessageBoxW(nullptr, translation::Translate(u"方法调用出错").c_str(),
                translation::Translate(u"提示").c_str(), MB_OK);
    return m_result;
}

void Toast::Dismiss() {
    CloseWithCode(1);
    s_current = nullptr;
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
        Release(this);
}

LRESULT Toast::HandleTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (m_countdown == 0 || wParam != kCloseTimer) {
        handled = false;
        return 0;
    }
    if (m_countdown <= 1) {
        KillTimer(m_hwnd, m_timerId);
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
        m_result = close ? 0 : ok ? ToastOk : ToastOkCancel;
    }
    Dismiss();
}

} // namespace DuiLib
