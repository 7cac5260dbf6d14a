// Substitution of language texts ("%{id}") before a text is measured or drawn.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace DuiLib {

// The text for an id, or null when the table has none.
using LanguageLookup = std::function<const std::u16string*(int id)>;

// Every "%{digits}" whose number has a text is replaced by it ("%{}" is id 0); the others stay
// as written. Replaced texts are not searched again.
std::u16string SubstituteLanguageTexts(std::u16string_view text, const LanguageLookup& lookup);

} // namespace DuiLib
