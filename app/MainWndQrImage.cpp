// MainWnd::BuildQrImage: the field's text becomes the picture of the image table and the label.
#include "app/MainWnd.h"
#include "app/QrImage.h"

using namespace win32;

bool MainWnd::FieldTextTooLong() const {
    if (m_textField == nullptr)
        return false;
    const std::u16string text = m_textField->GetText();
    const std::u16string_view upToNul = std::u16string_view(text).substr(0, text.find(u'\0'));
    return Utf16TooLongForQr(upToNul) || ExceedsQrCapacity(Utf16ToUtf8(upToNul));
}

void MainWnd::BuildQrImage() {
    if (!m_textField || !m_pictureLabel)
        return;
    // Null for an empty text or one too long for version 40: the old picture stays.
    const HBITMAP picture = BuildQrPicture(m_textField->GetText());
    if (!picture)
        return;
    m_currentPicture = picture;
    BITMAP description{};
    GetObjectW(picture, sizeof description, &description);
    // The label lets go of the old entry before it is removed, and is pointed at the
    // new one only once it exists.
    m_pictureLabel->SetBkImage(u"");
    GetPaintManager().RemoveImage(m_pictureCacheName, false);
    if (!GetPaintManager().AddImage(m_pictureCacheName, picture, description.bmWidth,
                                    description.bmHeight, false, false)) {
        // The table refused the bitmap and has deleted it: there is no picture any more.
        m_currentPicture = nullptr;
        return;
    }
    m_pictureLabel->SetBkImage(m_pictureCacheName);
}
