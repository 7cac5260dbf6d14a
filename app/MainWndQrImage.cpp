// MainWnd::BuildQrImage: the field's text becomes the picture of the image table and the label.
#include "app/MainWnd.h"
#include "app/QrImage.h"

#include "toolkit/accessibility/ControlAccessible.h"

using namespace win32;

namespace {

std::string FieldTextAsUtf8(const DuiLib::CRichEditUI& field) {
    const std::u16string text = field.GetText();
    return Utf16ToUtf8(std::u16string_view(text).substr(0, text.find(u'\0')));
}

} // namespace

bool MainWnd::FieldTextTooLong() const {
    return m_textField != nullptr && ExceedsQrCapacity(FieldTextAsUtf8(*m_textField));
}

void MainWnd::BuildQrImage() {
    if (!m_textField || !m_pictureLabel)
        return;
    // Null for an empty text or one too long for version 40: the old picture stays.
    const HBITMAP picture = BuildQrPicture(m_textField->GetText());
    if (!picture) {
        DescribePicture();
        return;
    }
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
        m_pictureText.reset();
        DescribePicture();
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
        description = kSkinPictureDescription;
    else if (*m_pictureText != m_textField->GetText())
        description = std::u16string(kStalePictureDescription) + *m_pictureText;
    else
        description = *m_pictureText;
    m_pictureLabel->GetAccessible().SetDescription(description);
}
