// The resources embedded in the program: registered at start, found by type and name.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <span>
#include <string>

namespace win32::resources {

// Registers a resource under a type name (like u"ZIPRES") or integer type, and a name or
// integer id. The bytes are not copied: they must live as long as the process (or until
// ClearAll). A second registration under the same type and name replaces the first.
void Register(LPCWSTR type, LPCWSTR name, std::span<const std::uint8_t> bytes);
// Forgets every registered resource (tests).
void ClearAll();

} // namespace win32::resources
