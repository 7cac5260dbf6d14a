// Files dropped on a window: the drop's list of paths and its WM_DROPFILES message.
#include "platform/Driver.h"
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace win32 {

// Holds the paths of one drop from its arrival until the program is done with it. FilesDropped
// allocates it for a window that accepts files and posts its address as wParam of WM_DROPFILES;
// the receiver reads it through DragQueryFileW and then owes one DragFinish, which frees it.
struct DropFiles {
    std::vector<std::u16string> paths;
};

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    const DWORD wanted = accept ? exStyle | WS_EX_ACCEPTFILES : exStyle & ~WS_EX_ACCEPTFILES;
    if (wanted != exStyle)
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(wanted));
}

// The index 0xFFFFFFFF asks for the number of paths. Otherwise the result is the path's full
// length without the terminator, even when the copy was cut to fit or no buffer was given.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
    if (drop == nullptr)
        return 0;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->paths.size());
    if (index >= drop->paths.size())
        return 0;
    const std::u16string& path = drop->paths[index];
    if (buffer != nullptr && size > 0) {
        const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
        std::copy_n(path.begin(), copied, buffer);
        buffer[copied] = u'\0';
    }
    return static_cast<UINT>(path.size());
}

void DragFinish(HDROP drop) {
    delete drop;
}

namespace host {

void FilesDropped(HWND hwnd, std::vector<std::u16string> paths, POINT /*screen*/) {
    if (paths.empty() || core::FindQuiet(hwnd) == nullptr ||
        (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) == 0)
        return;
    auto* drop = new DropFiles{std::move(paths)};
    PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

} // namespace host

} // namespace win32
