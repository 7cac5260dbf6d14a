// The paint manager's tables of named attribute lists, fonts, images and language texts: the
// window's own, and the ones that all windows share.
#include "toolkit/paint/PaintManagerUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/render/ImageCache.h"
#include "toolkit/render/LanguageText.h"

namespace DuiLib {

using namespace win32;

namespace {

// A static inside a function is built on the first call, so it is ready whichever source unit asks
// first. The transparent std::less<> lets GetStyle search by string view without building a
// UiString.
std::map<UiString, UiString, std::less<>>& SharedStyles() {
    static std::map<UiString, UiString, std::less<>> styles;
    return styles;
}

std::map<int, FontSpec>& SharedFonts() {
    static std::map<int, FontSpec> fonts;
    return fonts;
}

// Null until AddFont is called with both shared and makeDefault.
std::unique_ptr<FontSpec>& SharedDefaultFont() {
    static std::unique_ptr<FontSpec> font;
    return font;
}

std::map<int, UiString>& LanguageTexts() {
    static std::map<int, UiString> texts;
    return texts;
}

// The bytes of an image: a resource of the type when one is given (a name starting with a
// digit is an integer id), else a skin file.
std::optional<FileBytes> ReadImageBytes(std::u16string_view name, std::u16string_view resType) {
    if (resType.empty())
        return ReadImageFile(name);
    UiString resourceName(name);
    LPCWSTR id = resourceName.c_str();
    // The name "101" becomes the integer id 101. Otherwise id points into resourceName, which must
    // therefore live until the read below is done.
    if (!name.empty() && name[0] >= u'0' && name[0] <= u'9')
        id = MAKEINTRESOURCEW(static_cast<unsigned>(ParseInt(name).value));
    return ReadResourceBytes(id, resType);
}

} // namespace

// A name added again replaces its value, in the chosen table only.
void CPaintManagerUI::AddStyle(std::u16string_view name, std::u16string_view value, bool shared) {
    auto& table = shared ? SharedStyles() : m_styles;
    table.insert_or_assign(UiString(name), UiString(value));
}

// The window's own style hides a shared one of the same name. The pointer refers into the table
// and ends with its entry, for a shared style at RemoveAllSharedStyles.
const UiString* CPaintManagerUI::GetStyle(std::u16string_view name) const {
    if (const auto it = m_styles.find(name); it != m_styles.end())
        return &it->second;
    if (const auto it = SharedStyles().find(name); it != SharedStyles().end())
        return &it->second;
    return nullptr;
}

void CPaintManagerUI::RemoveAllSharedStyles() {
    SharedStyles().clear();
}

// The default is a separate copy, so replacing the font under the same id later leaves the default
// as it was.
void CPaintManagerUI::AddFont(int id, const FontSpec& font, bool shared, bool makeDefault) {
    auto& table = shared ? SharedFonts() : m_fonts;
    table.insert_or_assign(id, font);
    if (makeDefault)
        (shared ? SharedDefaultFont() : m_defaultFont) = std::make_unique<FontSpec>(font);
}

// The window's own fonts are searched before the shared ones; an unknown id gives null, not the
// default font.
const FontSpec* CPaintManagerUI::GetFont(int id) const {
    if (const auto it = m_fonts.find(id); it != m_fonts.end())
        return &it->second;
    if (const auto it = SharedFonts().find(id); it != SharedFonts().end())
        return &it->second;
    return nullptr;
}

// Falls from the window's default to the shared one, then to the system font, which is fetched
// once on first need and kept, so there is a font to return in each case.
const FontSpec& CPaintManagerUI::GetDefaultFont() const {
    if (m_defaultFont)
        return *m_defaultFont;
    if (SharedDefaultFont())
        return *SharedDefaultFont();
    static const FontSpec systemFont = DefaultUiFont();
    return systemFont;
}

// The shared default goes too; windows without a default of their own then get the system font.
void CPaintManagerUI::RemoveAllSharedFonts() {
    SharedFonts().clear();
    SharedDefaultFont().reset();
}

ImageCache& CPaintManagerUI::GetSharedImageCache() {
    static ImageCache images;
    return images;
}

// Only looks the name up; unlike GetImageEx and GetImageFor, it passes no loader.
const CachedImage* CPaintManagerUI::GetImage(std::u16string_view name) const {
    return m_images->Find(name);
}

const CachedImage* CPaintManagerUI::GetImageEx(std::u16string_view name,
                                               std::u16string_view resType, DWORD mask,
                                               bool useHsl) {
    ImageDescriptor descriptor;
    descriptor.name = name;
    descriptor.resType = resType;
    descriptor.mask = mask;
    descriptor.hsl = useHsl;
    // Asked for by name, the image is tried again even after an earlier failure.
    m_images->ForgetFailure(name);
    return m_images->GetOrLoad(descriptor, ReadImageBytes);
}

// Does not call ForgetFailure, unlike GetImageEx, so painting the same missing image again does
// not reset its failure.
const CachedImage* CPaintManagerUI::GetImageFor(const ImageDescriptor& descriptor) {
    if (descriptor.IsEmpty())
        return nullptr;
    return m_images->GetOrLoad(descriptor, ReadImageBytes);
}

// Takes over the bitmap: one that the table refuses is deleted here, so the caller must not use or
// delete it after a null result.
const CachedImage* CPaintManagerUI::AddImage(std::u16string_view name, HBITMAP bitmap, int, int,
                                             bool alpha, bool shared) {
    ImageCache& table = shared ? GetSharedImageCache() : *m_images;
    if (bitmap == nullptr)
        return nullptr;
    if (!table.Add(name, bitmap, alpha)) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return table.Find(name);
}

bool CPaintManagerUI::RemoveImage(std::u16string_view name, bool shared) {
    return (shared ? GetSharedImageCache() : *m_images).Remove(name);
}

void CPaintManagerUI::RemoveAllImages() {
    m_images->Clear();
}

void CPaintManagerUI::RemoveAllSharedImages() {
    GetSharedImageCache().Clear();
}

// The texts are shared by all windows, and an id added again takes the new text.
void CPaintManagerUI::AddMultiLanguageString(int id, std::u16string_view text) {
    LanguageTexts().insert_or_assign(id, UiString(text));
}

const UiString* CPaintManagerUI::GetMultiLanguageString(int id) {
    const auto it = LanguageTexts().find(id);
    return it == LanguageTexts().end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveAllMultiLanguageStrings() {
    LanguageTexts().clear();
}

// The lambda gives null for an id that has no text.
UiString CPaintManagerUI::ProcessMultiLanguageTokens(std::u16string_view text) {
    return SubstituteLanguageTexts(text, [](int id) { return GetMultiLanguageString(id); });
}

} // namespace DuiLib
