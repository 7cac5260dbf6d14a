// Files dropped on a window from another program (the shell's drag-and-drop of files).
#pragma once

#include "platform/api/Types.h"

namespace win32 {

constexpr UINT WM_DROPFILES = 0x0233;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;

// The files of one drop; the receiver of WM_DROPFILES (wParam) releases it with DragFinish.
struct DropFiles;
using HDROP = DropFiles*;

// Sets or clears WS_EX_ACCEPTFILES: only such windows are offered drops.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF the number of files; otherwise the length of that file's path (without
// NUL), copied into the buffer when there is one, cut to size - 1 characters and NUL-terminated.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
void DragFinish(HDROP drop);

} // namespace win32
