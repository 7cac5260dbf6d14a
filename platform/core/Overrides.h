// Values tests can fix in place of the system's: the local time and COM's answer.
#pragma once

#include "platform/win32.h"

#include <optional>

namespace win32::overrides {

// GetLocalTime returns this time while it is set.
void SetLocalTime(std::optional<SYSTEMTIME> time);
// CoInitialize returns this result (without initialising) while it is set.
void SetCoInitializeResult(std::optional<HRESULT> result);

} // namespace win32::overrides
