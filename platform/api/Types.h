// Basic types, handles and structures of the Windows-shaped API.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using UINT32 = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using ATOM = std::uint16_t;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using COLORREF = DWORD;
using LPVOID = void*;
using LPCVOID = const void*;
using SIZE_T = std::size_t;

} // namespace win32

// Macros, as glib and the system define them, so that both may be included together.
#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
// BOOL is a plain int, so test a result against zero rather than against TRUE: a nonzero 2 counts
// as true but does not equal TRUE.
#define TRUE 1
#endif

namespace win32 {

// Handles are entries of a handle table: a stale or foreign handle is answered, never followed.
#define VELLORA_DECLARE_HANDLE(name)                                                               \
    struct name##__;                                                                               \
    using name = name##__*
// Each use makes a pointer to its own incomplete struct, so passing an HDC where an HWND is
// expected fails to compile.
VELLORA_DECLARE_HANDLE(HWND);
VELLORA_DECLARE_HANDLE(HINSTANCE);
VELLORA_DECLARE_HANDLE(HDC);
VELLORA_DECLARE_HANDLE(HGDIOBJ);
VELLORA_DECLARE_HANDLE(HMENU);
VELLORA_DECLARE_HANDLE(HMONITOR);
VELLORA_DECLARE_HANDLE(HRSRC);
VELLORA_DECLARE_HANDLE(HICON);
VELLORA_DECLARE_HANDLE(HCURSOR);
#undef VELLORA_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HANDLE = void*;
using HGLOBAL = HANDLE;
// GDI object kinds share one handle space, like the system's.
struct HBITMAP__;
// These structs are unrelated to HGDIOBJ__, so an HBRUSH needs a cast to become an HGDIOBJ.
struct HBRUSH__;
struct HRGN__;
struct HFONT__;
struct HPEN__;
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HRGN = HRGN__*;
using HFONT = HFONT__*;
using HPEN = HPEN__*;

// All bits are set, so a null check does not catch it. The variable is inline const because a
// constexpr one may not hold a reinterpret_cast.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    // By the Windows convention right and bottom lie just past the last pixel: left 10 and right
    // 30 span 20 pixels, 10 to 29.
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Integer resource names, as the system packs them into name pointers.
inline LPCWSTR MAKEINTRESOURCEW(unsigned id) {
    // The cast to WORD keeps only the low 16 bits, so 0x12345 becomes 0x2345. The result is a
    // number in pointer form and must not be read as text.
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR name) {
    // A null pointer passes this test too; check for null first where the two must differ.
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr int GET_X_LPARAM(LPARAM lp) {
    // The cast to short restores the sign: a low word of 0xFFF6 is 65526 as a WORD but -10 here,
    // as happens left of the primary monitor.
    return static_cast<short>(LOWORD(lp));
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<short>(HIWORD(lp));
}
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    // Cutting lo to a WORD keeps the sign bits of a negative value out of the upper half: (-10,
    // 20) packs to 0x0014FFF6. Values outside -32768 to 32767 do not survive the trip back through
    // GET_X_LPARAM and GET_Y_LPARAM.
    return static_cast<LPARAM>(static_cast<DWORD>(
        (static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)));
}
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wp) {
    // Signed, so the direction survives: a high word of 0xFF88 gives -120.
    return static_cast<short>(HIWORD(wp));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    // Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x563412. Pixels stored as B, G, R, A
    // need red and blue swapped, and an alpha added, since the top byte here is zero.
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

// Error codes of GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

DWORD GetLastError();
void SetLastError(DWORD error);

constexpr HRESULT S_OK = 0;
// Not negative, so SUCCEEDED accepts it; compare with S_OK to tell the two apart.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr bool FAILED(HRESULT hr) {
    // The sign bit marks failure: 0x80010106 is negative once cast to HRESULT.
    return hr < 0;
}
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}

} // namespace win32
