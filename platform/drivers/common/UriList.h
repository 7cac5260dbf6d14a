// The files of a drop: text/uri-list (RFC 2483) of file URIs (RFC 8089), as drag sources offer it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32::drivers {

// The media type of a list of URIs.
inline constexpr const char* kUriListType = "text/uri-list";

// The local paths of the list: one URI a line, '#' lines are comments; URIs of other schemes, of
// other hosts, with a malformed escape or an encoded NUL are left out.
std::vector<std::u16string> PathsOfUriList(std::string_view list);

} // namespace win32::drivers
