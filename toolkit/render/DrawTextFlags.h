// Text placement flags of DrawText, with the system's values.
#pragma once

#include "platform/win32.h"

namespace DuiLib {

// Bit flags that are joined with OR. DT_TOP and DT_LEFT are 0, so they cannot be tested with &;
// they hold when the other placement bits are absent.
constexpr win32::UINT DT_TOP = 0x0000;
constexpr win32::UINT DT_LEFT = 0x0000;
constexpr win32::UINT DT_CENTER = 0x0001;
constexpr win32::UINT DT_RIGHT = 0x0002;
constexpr win32::UINT DT_VCENTER = 0x0004;
constexpr win32::UINT DT_BOTTOM = 0x0008;
constexpr win32::UINT DT_WORDBREAK = 0x0010;
constexpr win32::UINT DT_SINGLELINE = 0x0020;
constexpr win32::UINT DT_CALCRECT = 0x0400;
constexpr win32::UINT DT_NOPREFIX = 0x0800;
constexpr win32::UINT DT_EDITCONTROL = 0x2000;
constexpr win32::UINT DT_END_ELLIPSIS = 0x8000;

} // namespace DuiLib
