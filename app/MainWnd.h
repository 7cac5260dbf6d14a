// The main window: the text field, the QR picture of its text, and the commands around them.
#pragma once

#include "app/Wnd.h"

#include "toolkit/controls/LabelUI.h"
#include "toolkit/controls/RichEditUI.h"
#include "toolkit/core/UIString.h"

#include "platform/win32.h"

// The skin package resource id for notice windows: 0 until the main window is constructed.
extern int toastResourceId;

class MainWnd : public Wnd {
public:
    MainWnd();

    // The operations of the window base, in the order it declares them.
    std::u16string WindowClassName() const override;
    ~MainWnd() override;
    void OnSkinReady() override;
    DuiLib::UiString SkinFolder() const override;
    DuiLib::UiString SkinFile() const override;
    const char* SkinPassword() const override;
    int SkinSource() const override;
    win32::LPCWSTR SkinResourceId() const override;
    win32::LRESULT HandleDestroy(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                 bool& handled) override;
    win32::LRESULT HandleOtherMessage(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                      bool& handled) override;

    // Every notification of the window's controls arrives here first.
    void ReceiveNotification(DuiLib::TNotifyUI& msg) override;

    // Turns the text of the field into the QR picture and shows it in the picture label.
    void BuildQrImage();

    DuiLib::CRichEditUI* TextField() const { return m_textField; }
    DuiLib::CLabelUI* PictureLabel() const { return m_pictureLabel; }
    win32::HBITMAP CurrentPicture() const { return m_currentPicture; }

protected:
    DuiLib::CRichEditUI* m_textField = nullptr;
    DuiLib::CLabelUI* m_pictureLabel = nullptr;
    win32::HBITMAP m_currentPicture = nullptr;
    DuiLib::UiString m_pictureCacheName;
};
