// The user's language: the program's texts translated through gettext catalogs (.mo files).
#pragma once

#include <string>
#include <string_view>

namespace win32::translation {

// The languages the user asks for, in order: LANGUAGE (a list separated by ':'), else the first
// set of LC_ALL, LC_MESSAGES and LANG. "C" and "POSIX" ask for the program's own texts.
std::string UserLanguages();

// Reads folder/LANG/LC_MESSAGES/domain.mo of the first language of `languages` that has one
// (each tried as ll_CC@mod, ll_CC, ll@mod, ll), and translates by it from then on. The program's
// own language (`own`, such as "zh"), "C", "POSIX" or no catalog at all leave every text as it
// is. False when no catalog was taken.
bool BindTextDomain(std::string_view domain, const std::string& folder,
                    const std::string& languages, std::string_view own);

// The text in the bound language; the text itself when the catalog has none for it.
std::u16string Translate(std::u16string_view text);

// A text kept as it is (a constant, a name compared later) and translated where it is shown;
// marked so that the catalogs' template lists it, as gettext's N_ does.
constexpr std::u16string_view ForCatalog(std::u16string_view text) {
    return text;
}

// The language of the catalog taken ("en"), or empty for the program's own texts.
std::string BoundLanguage();

} // namespace win32::translation
