// Clipboard, the shell's open verb, path helpers and the save dialog.
#pragma once

#include "platform/api/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// Clipboard. CF_UNICODETEXT takes a global memory block of UTF-16 text ending in NUL; CF_BITMAP
// takes a bitmap handle. The clipboard owns what SetClipboardData accepted.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
BOOL CloseClipboard();
HWND GetClipboardOwner();

// The primary selection of X desktops (no part of the system we imitate): the text selected
// last, which a middle click pastes elsewhere. Its owner gives the text only when asked, with
// the program's line breaks; a new owner replaces the last one.
void SetPrimarySelection(const void* owner, std::function<std::u16string()> text);
void ReleasePrimarySelection(const void* owner); // only while owner holds it
bool OwnsPrimarySelection(const void* owner);
// Ours or another program's; nothing when there is none.
std::optional<std::u16string> GetPrimarySelection();

// The shell's "open" verb: the target is handed to the desktop's opener as one argument.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int showCommand);

// Paths. On this system the separator is "/"; a "\" is accepted as one too.
constexpr DWORD MAX_PATH = 260;
BOOL PathRemoveFileSpecW(LPWSTR path);

// The save dialog.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);

// A save dialog drawn by the program itself, for a desktop that offers none: it proposes name in
// folder and gives the chosen path, or nothing when cancelled. The layer that draws it registers
// it; the save dialog uses it only where the desktop has no dialog of its own.
using OwnSaveDialog = std::optional<std::u16string> (*)(HWND owner, std::u16string_view title,
                                                        std::u16string_view folder,
                                                        std::u16string_view name);
void SetOwnSaveDialog(OwnSaveDialog dialog);

} // namespace win32
