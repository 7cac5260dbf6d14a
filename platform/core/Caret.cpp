// The caret: where it stands, for the desktop's input method; the program draws its own.
#include "platform/core/WindowManager.h"

namespace win32 {

// Keeps a single caret record in the shared state: a window, a position in its client coordinates
// and a size. Creating a caret replaces the previous record and starts at 0, 0. A null window in
// the record means that there is no caret, and then the other calls fail or give nothing.
BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (core::FindQuiet(hwnd) == nullptr)
        return FALSE;
    core::S().caret = {hwnd, {0, 0}, {width, height}};
    return TRUE;
}

BOOL DestroyCaret() {
    core::State& s = core::S();
    if (s.caret.window == nullptr)
        return FALSE;
    s.caret = {};
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    core::State& s = core::S();
    if (s.caret.window == nullptr)
        return FALSE;
    s.caret.at = {x, y};
    return TRUE;
}

BOOL GetCaretPos(POINT* point) {
    const core::State& s = core::S();
    if (point == nullptr || s.caret.window == nullptr)
        return FALSE;
    *point = s.caret.at;
    return TRUE;
}

} // namespace win32

namespace win32::host {

std::optional<RECT> CaretRect() {
    const core::State::Caret& caret = core::S().caret;
    // A window that can no longer be found gives no rectangle, as its client position could not be
    // converted.
    if (caret.window == nullptr || core::FindQuiet(caret.window) == nullptr)
        return std::nullopt;
    POINT at = caret.at;
    ClientToScreen(caret.window, &at);
    return RECT{at.x, at.y, at.x + caret.size.cx, at.y + caret.size.cy};
}

} // namespace win32::host
