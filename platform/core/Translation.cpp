// Translation through the catalogs that msgfmt compiles: the user's language chosen from the
// environment as gettext does, the catalog read as the GNU .mo format lays it out (a header of
// 32-bit words, then tables of lengths and offsets of the original and translated strings).
#include "platform/core/Translation.h"

#include "platform/win32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace win32::translation {

namespace {

// Picks the first usable catalog for the user's list of languages, keeps its texts in memory as
// UTF-16 and looks texts up in it. BindTextDomain walks the list, widens each name with Variants,
// parses candidates with ReadCatalog and then swaps the result in behind Bound. Translate and
// BoundLanguage read it under the same lock, so they see either the old catalog or the new one
// whole. While nothing is bound, texts come back unchanged.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

// An empty language means that no catalog is bound; BindTextDomain fills in both fields together
// or neither.
struct Catalog {
    std::string language;
    std::unordered_map<std::u16string, std::u16string> texts;
};

std::mutex& CatalogLock() {
    static std::mutex lock;
    return lock;
}
// Hands out the shared catalog without locking: the caller must hold CatalogLock for as long as it
// uses the reference.
Catalog& Bound() {
    static Catalog catalog;
    return catalog;
}

// Converts in two passes: the first call has no buffer and only returns the length in UTF-16
// units, the second fills a string of that size.
std::u16string Utf16(std::string_view utf8) {
    const int count = static_cast<int>(utf8.size());
    std::u16string wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), count, nullptr, 0)),
        u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), count, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// Copies the bytes because a word may lie at an unaligned offset. There is no bounds check here,
// so the caller must know that at + 4 is within the file.
std::uint32_t Word(const std::vector<char>& bytes, std::size_t at, bool swapped) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return swapped ? __builtin_bswap32(word) : word;
}

// The msgid and msgstr pairs of a .mo file; nothing for a file that is not one, or that points
// outside itself.
std::unordered_map<std::u16string, std::u16string> ReadCatalog(const std::string& path) {
    // A file that cannot be opened reads as no bytes and fails the size check below, which is how
    // BindTextDomain probes for catalogs.
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::unordered_map<std::u16string, std::u16string> texts;
    if (bytes.size() < 20)
        return texts;
    const std::uint32_t magic = Word(bytes, 0, false);
    if (magic != kMagic && magic != kMagicSwapped)
        return texts;
    const bool swapped = magic == kMagicSwapped;
    // Held in 64 bits so that the sums in the checks below cannot wrap, whatever the 32-bit words
    // in the file say.
    const std::uint64_t count = Word(bytes, 8, swapped);
    const std::uint64_t originals = Word(bytes, 12, swapped);
    const std::uint64_t translations = Word(bytes, 16, swapped);
    // Each table takes 8 bytes per string: with a count of 3 and a table at 28, the file must have
    // at least 52 bytes.
    if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size())
        return {};
    // Entry i is a length, then an offset from the start of the file. The view points into bytes,
    // so it must be converted before ReadCatalog returns.
    auto text = [&](std::uint64_t table, std::uint64_t i, std::string_view& out) {
        const std::uint64_t length = Word(bytes, table + i * 8, swapped);
        const std::uint64_t offset = Word(bytes, table + i * 8 + 4, swapped);
        if (offset + length > bytes.size())
            return false;
        out = std::string_view(bytes.data() + offset, length);
        return true;
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string_view original;
        std::string_view translated;
        if (!text(originals, i, original) || !text(translations, i, translated))
            return {};
        // The empty msgid holds the catalog's header; plural forms are not used.
        if (!original.empty() && !translated.empty())
            texts.emplace(Utf16(original), Utf16(translated.substr(0, translated.find('\0'))));
    }
    return texts;
}

// ll_CC.codeset@mod as ll_CC@mod, ll_CC, ll@mod and ll, the most particular first.
std::vector<std::string> Variants(std::string_view name) {
    std::string_view modifier;
    // The modifier keeps its '@' so that it can be appended as it is. From de_DE.UTF-8@euro come
    // the modifier @euro, the name de_DE and the language de.
    if (const auto at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at);
        name = name.substr(0, at);
    }
    name = name.substr(0, name.find('.'));
    const std::string_view language = name.substr(0, name.find('_'));
    std::vector<std::string> variants;
    for (const std::string& variant :
         {std::string(name) + std::string(modifier), std::string(name),
          std::string(language) + std::string(modifier), std::string(language)}) {
        // Without a modifier neighbours are equal: de_DE yields de_DE, de_DE, de, de, of which
        // de_DE and de remain.
        if (!variant.empty() && (variants.empty() || variants.back() != variant))
            variants.push_back(variant);
    }
    return variants;
}

// Only the part before the territory, codeset or modifier counts: zh_CN.UTF-8 matches an own
// language of zh, and C.UTF-8 matches C.
bool IsOwnTexts(std::string_view name, std::string_view own) {
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    return language == "C" || language == "POSIX" || language == own;
}

} // namespace

std::string UserLanguages() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

// Builds the new catalog in a local and locks only for the swap, so lookups do not wait for file
// reading. When nothing is found the swap still happens and unbinds the previous catalog.
bool BindTextDomain(std::string_view domain, const std::string& folder,
                    const std::string& languages, std::string_view own) {
    Catalog catalog;
    std::string_view rest = languages;
    while (!rest.empty() && catalog.language.empty()) {
        const std::string_view name = rest.substr(0, rest.find(':'));
        // Steps over the name and its colon, or ends the list when no colon is left. An empty
        // name, as in en::fr, is skipped.
        rest = name.size() < rest.size() ? rest.substr(name.size() + 1) : std::string_view();
        if (name.empty())
            continue;
        for (const std::string& variant : Variants(name)) {
            auto texts =
                ReadCatalog(folder + "/" + variant + "/LC_MESSAGES/" + std::string(domain) + ".mo");
            if (!texts.empty()) {
                // Records the variant that was found, not the name asked for: en_US.UTF-8 may be
                // bound as en.
                catalog = {variant, std::move(texts)};
                break;
            }
        }
        // The program's own language, or C, before any catalog: its texts as they are.
        if (catalog.language.empty() && IsOwnTexts(name, own))
            break;
    }
    const std::lock_guard<std::mutex> hold(CatalogLock());
    Bound() = std::move(catalog);
    return !Bound().language.empty();
}

// Matches the whole text exactly, case included, and returns a copy, which stays valid when
// another catalog is bound later.
std::u16string Translate(std::u16string_view text) {
    const std::lock_guard<std::mutex> hold(CatalogLock());
    const auto found = Bound().texts.find(std::u16string(text));
    return found != Bound().texts.end() ? found->second : std::u16string(text);
}

std::string BoundLanguage() {
    const std::lock_guard<std::mutex> hold(CatalogLock());
    return Bound().language;
}

} // namespace win32::translation
