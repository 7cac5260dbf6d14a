// MainWnd::BuildQrImage: the field's text becomes the picture of the image table and the label,
// built again once typing pauses.
#include "app/MainWnd.h"
#include "app/QrImage.h"

#include "toolkit/accessibility/ControlAccessible.h"

#include "platform/core/Translation.h"
#include "toolkit/core/UIString.h"

using namespace win32;

namespace {

// Bytes that fit version 40 at level L however the encoder cuts them into segments.
constexpr std::size_t kBytesThatAlwaysFit = 2953;

} // namespace

bool MainWnd::FieldTextTooLong() const {
    if (m_textField == nullptr)
        return false;
    const std::u16string text = m_textField->GetText();
    const std::u16string_view upToNul = std::u16string_view(text).substr(0, text.find(u'\0'));
    if (Utf16TooLongForQr(upToNul))
        return true;
    const std::string utf8 = DuiLib::Utf16ToUtf8(upToNul);
    return utf8.size() > kBytesThatAlwaysFit && ExceedsQrCapacity(utf8);
}

void MainWnd::BuildQrImage() {
    KillTimer(m_hwnd, kRebuildTimer);
    if (!m_textField || !m_pictureLabel)
        return;
    // Null for an empty text or one too long for version 40: the old picture stays in the
    // table, but the label no longer shows a code of another text.
    const HBITMAP picture = BuildQrPicture(m_textField->GetText());
    if (!picture) {
        ShowNoPicture(FieldTextTooLong() ? translation::Translate(kTooLongNotice) : u"");
        return;
    }
    m_currentPicture = picture;
    BITMAP description{};
    GetObjectW(picture, sizeof description, &description);
    // The label lets go of the old entry before it is removed, and is pointed at the
    // new one only once it exists.
    m_pictureLabel->SetBkImage(u"");
    m_pictureLabel->SetText(u"");
    GetPaintManager().RemoveImage(m_pictureCacheName, false);
    if (!GetPaintManager().AddImage(m_pictureCacheName, picture, description.bmWidth,
                                    description.bmHeight, false, false)) {
        // The table refused the bitmap and has deleted it: there is no picture any more.
        m_currentPicture = nullptr;
        ShowNoPicture(u"");
        return;
    }
    m_pictureLabel->SetBkImage(m_pictureCacheName);
    m_pictureText = m_textField->GetText();
    DescribePicture();
}

void MainWnd::DescribePicture() {
    if (!m_textField || !m_pictureLabel)
        return;
    std::u16string description;
    if (!m_pictureText)
        description = m_pictureLabel->GetText().empty()
                          ? translation::Translate(kSkinPictureDescription)
                          : m_pictureLabel->GetText();
    else if (*m_pictureText != m_textField->GetText())
        description = translation::Translate(kStalePictureDescription) + *m_pictureText;
    else
        description = *m_pictureText;
    m_pictureLabel->GetAccessible().SetDescription(description);
}

void MainWnd::ShowNoPicture(std::u16string_view reason) {
    m_pictureLabel->SetBkImage(m_skinPicture);
    m_pictureLabel->SetText(reason);
    m_pictureText.reset();
    DescribePicture();
}

void MainWnd::FollowFieldText() {
    if (!m_textField || !m_pictureLabel)
        return;
    // Restarted by every change: a fast typist pays one build, after the last key.
    SetTimer(m_hwnd, kRebuildTimer, kRebuildPauseMs, nullptr);
    if (m_textField->GetText().empty())
        ShowNoPicture(u"");
    else if (FieldTextTooLong())
        ShowNoPicture(translation::Translate(kTooLongNotice));
    else
        DescribePicture();
}

LRESULT MainWnd::HandleTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kRebuildTimer) {
        handled = false;
        return 0;
    }
    BuildQrImage();
    return 0;
}
