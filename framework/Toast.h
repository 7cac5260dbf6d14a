// The notice window: a timed, translucent notice that closes itself, and small message boxes.
#pragma once

#include "framework/ToastRegistry.h"
#include "framework/WindowImplBase.h"

#include "toolkit/controls/LabelUI.h"
#include "toolkit/menu/ShadowUI.h"

#include <string>
#include <string_view>

namespace DuiLib {

enum ToastStyle : int {
    ToastOk = 37888,
    ToastOkCancel = 37889,
    ToastTimed = 37890,
    ToastInput = 37891,
};

class Toast : public WindowImplBase {
public:
    // The notices of the process.
    static ToastRegistry& Registry();

    // Opens the window hidden; null (after a message box) while the registry's toastResourceId
    // is 0. The object is released once its window is gone and no Run waits on it.
    static Toast* Open(win32::HWND parent, std::u16string_view text, int style);
    static Toast* Open(win32::HWND parent, std::u16string_view text, std::u16string_view title,
                       int style);
    // The most recently opened notice, or null.
    static Toast* Current();

    // Shows the window; for the message boxes waits until it closes and gives the button.
    int Run();
    // A null text keeps the message; a null size measures it.
    Toast* SetMessage(const char16_t* text, const win32::SIZE* size);

    std::u16string WindowClassName() const override { return u"ToastWnd"; }
    void AfterDestroy(win32::HWND hwnd) override;
    ~Toast() override;
    void OnSkinReady() override;
    UiString SkinFolder() const override { return {}; }
    UiString SkinFile() const override;
    int SkinSource() const override;
    win32::LPCWSTR SkinResourceId() const override;
    win32::LRESULT HandleDestroy(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                 bool& handled) override;
    win32::LRESULT HandleTimer(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                               bool& handled) override;
    win32::LRESULT HandleSize(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                              bool& handled) override;
    win32::LRESULT HandleMove(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                              bool& handled) override;
    virtual void Dismiss();

    void ReceiveNotification(TNotifyUI& msg) override;

    int Style() const { return m_style; }
    int Result() const { return m_result; }
    const std::u16string& InputText() const { return m_inputText; }
    const std::u16string& Message() const { return m_message; }
    CLabelUI* MessageLabel() const { return m_messageLabel; }

private:
    Toast() = default;
    bool IsMessageBox() const;
    void FollowShadow();
    // The steps of SetMessage.
    win32::SIZE MeasureMessage(const win32::SIZE* given);
    win32::SIZE WindowSizeFor(win32::SIZE text) const;
    void FitMessageLabel(win32::SIZE text, win32::SIZE& window);
    void PlaceWindow(win32::SIZE window);
    void ShowMessage();

    int m_countdown = 0;
    win32::UINT_PTR m_timerId = 0;
    std::u16string m_message;
    std::u16string m_title;
    int m_style = 0;
    CLabelUI* m_messageLabel = nullptr;
    CLabelUI* m_titleLabel = nullptr;
    CControlUI* m_okButton = nullptr;
    CControlUI* m_cancelButton = nullptr;
    CControlUI* m_inputField = nullptr;
    int m_result = 0;
    std::u16string m_inputText;

    CShadowUI m_shadow;
    bool m_running = false;
};

} // namespace DuiLib
