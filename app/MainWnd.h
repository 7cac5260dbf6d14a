// The main window: the text field, the QR picture of its text, and the commands around them.
#pragma once

#include "app/Wnd.h"

#include "framework/Toast.h"

#include "toolkit/controls/LabelUI.h"
#include "toolkit/controls/RichEditUI.h"
#include "toolkit/core/UIString.h"

#include "platform/core/Translation.h"
#include "platform/win32.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The main window's private message: lParam is a notice text on the heap, released by the window.
constexpr win32::UINT WM_NOTICE = win32::WM_USER + 1990;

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
    // The pause in typing after which the picture follows the field.
    win32::LRESULT HandleTimer(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                               bool& handled) override;

    // Every notification of the window's controls arrives here first.
    void ReceiveNotification(DuiLib::TNotifyUI& msg) override;

    // Turns the text of the field into the QR picture and shows it in the picture label. An empty
    // field, or one too long for a code, shows the skin's picture instead (with the reason for
    // a text too long); the image table keeps the last picture built.
    void BuildQrImage();
    // The field's text changed: the picture follows once typing pauses, and a field that can
    // have no picture stops showing an earlier text's at once.
    void FollowFieldText();
    static constexpr win32::UINT_PTR kRebuildTimer = 1;
    static constexpr win32::UINT kRebuildPauseMs = 200;
    // True when the field holds a text that no QR code can carry: the picture shown is then
    // not the field's, and neither copying nor saving may hand it out.
    bool FieldTextTooLong() const;

    // The buttons: detect, the three export commands, then the caption buttons.
    void HandleClick(DuiLib::TNotifyUI& msg) override;
    // A decoded code's text into the field, rebuilt and announced as a detection is; the empty
    // text announces that no code was found.
    void TakeDecodedText(std::u16string_view decoded);
    // The largest code of the first dropped file that holds one; releases the drop.
    void TakeDroppedFiles(win32::HDROP drop);
    // The largest code of the first of these picture files that holds one, as a drop gives it.
    void TakePictureFiles(const std::vector<std::string>& paths);
    // Ctrl+V in the field with an image and no text on the clipboard: the image's code. False
    // when the paste is the field's own.
    bool PasteImage();
    // Queues a timed notice, shown once the message loop takes it.
    void PostNotice(std::u16string_view text);
    static constexpr std::u16string_view kTooLongNotice =
        win32::translation::ForCatalog(u"文本过长，无法生成二维码");
    // The picture's description before the first code, and before the text of an old one.
    static constexpr std::u16string_view kSkinPictureDescription =
        win32::translation::ForCatalog(u"示例图片，尚未生成二维码");
    static constexpr std::u16string_view kStalePictureDescription =
        win32::translation::ForCatalog(u"二维码尚未按当前文本更新，仍是：");
    // The notice of a text too long for a QR code, unless the same notice is still queued or
    // on the screen: a click that leaves the field and runs a command announces it once.
    void PostTooLongNotice();
    // True when the text was placed on the clipboard.
    bool CopyTextToClipboard(std::u16string_view text);
    void CopyText(std::u16string_view text);
    void CopyPicture();
    void SavePicture();
    // Replaces the screen decoder's command line (tests); empty restores the decoder beside the
    // program.
    void SetDecoderCommandLine(std::u16string commandLine) {
        m_decoderCommandLine = std::move(commandLine);
    }

    DuiLib::CRichEditUI* TextField() const { return m_textField; }
    DuiLib::CLabelUI* PictureLabel() const { return m_pictureLabel; }
    win32::HBITMAP CurrentPicture() const { return m_currentPicture; }

protected:
    void DropPendingNotices();
    // Opens the timed notice of a WM_NOTICE and releases its text.
    void ShowNotice(win32::LPARAM lParam);
    // The label shows the skin's picture, with the reason there is no code written over it.
    void ShowNoPicture(std::u16string_view reason);

    DuiLib::CRichEditUI* m_textField = nullptr;
    DuiLib::CLabelUI* m_pictureLabel = nullptr;
    win32::HBITMAP m_currentPicture = nullptr;
    DuiLib::UiString m_pictureCacheName;
    DuiLib::UiString m_skinPicture; // what the skin gave the picture label
    std::u16string m_decoderCommandLine;
    bool m_tooLongNoticeQueued = false;
    win32::HWND m_tooLongNoticeWindow = nullptr;
    // The text the picture encodes; none while it is the skin's picture.
    std::optional<std::u16string> m_pictureText;
    // What assistive technology reads of the picture: its text, or why that is not the field's.
    void DescribePicture();
};
