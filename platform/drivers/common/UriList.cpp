// The local paths of a text/uri-list.
#include "platform/drivers/common/UriList.h"
#include "platform/drivers/common/SelectionText.h"

#include <optional>
#include <unistd.h>

namespace win32::drivers {

namespace {

// A list is cut into lines, and a line passes a scheme and host check, then percent-decoding, then
// conversion to UTF-16. A line that fails a step is dropped and the rest go on, so the result
// keeps the list's order but may be shorter or empty. The digit helper answers -1 for a character
// that is not hexadecimal, which the decoder takes as a malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// RFC 3986 percent-decoding; nothing for a malformed escape or an encoded NUL.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "%2" at the end gives -1 and rejects the whole
        // URI, while "%20" gives 2 * 16 + 0 = 32, a space.
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

// The local path of a file URI (RFC 8089): file:///path, file://localhost/path or
// file://<this host>/path; nothing for other schemes and other hosts.
std::optional<std::string> LocalPath(std::string_view uri) {
    constexpr std::string_view kScheme = "file://";
    if (uri.substr(0, kScheme.size()) != kScheme)
        return std::nullopt;
    uri.remove_prefix(kScheme.size());
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    // One byte is held back below so that the name still ends in a zero when it is compared.
    char self[256] = {};
    gethostname(self, sizeof self - 1);
    if (!host.empty() && host != "localhost" && host != self)
        return std::nullopt;
    // The slash is kept as the root of the path: "localhost/tmp/a" gives "/tmp/a".
    return PercentDecoded(uri.substr(slash));
}

} // namespace

std::vector<std::u16string> PathsOfUriList(std::string_view list) {
    std::vector<std::u16string> paths;
    while (!list.empty()) {
        std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // Without a final LF, end + 1 would wrap to 0, nothing would be removed and the loop would
        // not end.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // Escapes become bytes before the UTF-8 is read, so "%C3%A9" ends as one character.
        if (auto path = LocalPath(line))
            paths.push_back(FromUtf8(*path));
    }
    return paths;
}

} // namespace win32::drivers
