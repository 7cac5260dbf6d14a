// Message boxes, the save dialog, the shell's open verb and the end of the process: the driver
// carries them out.
#include "platform/core/WindowManager.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace win32 {
namespace {

constexpr std::uintptr_t kShellOk = 42;            // anything above 32 is success
constexpr std::uintptr_t kShellFileNotFound = 2;   // SE_ERR_FNF
constexpr std::uintptr_t kShellNoAssociation = 31; // SE_ERR_NOASSOC

HINSTANCE ShellResult(std::uintptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

// The extension the dialog adds to a name typed without one: the selected filter's, when it
// names a single one, else the default extension.
std::u16string ExtensionFor(const OPENFILENAMEW& dialog) {
    if (dialog.lpstrFilter != nullptr && dialog.nFilterIndex >= 1) {
        const WCHAR* p = dialog.lpstrFilter;
        for (DWORD index = 1; *p != u'\0'; ++index) {
            const std::u16string_view description(p);
            p += description.size() + 1;
            const std::u16string_view pattern(p);
            p += pattern.size() + 1;
            if (index != dialog.nFilterIndex)
                continue;
            if (pattern.size() > 2 && pattern.substr(0, 2) == u"*." &&
                pattern.find_first_of(u"*?;", 2) == std::u16string_view::npos)
                return std::u16string(pattern.substr(2));
            break;
        }
    }
    if (dialog.lpstrDefExt != nullptr && dialog.lpstrDefExt[0] != u'\0')
        return dialog.lpstrDefExt;
    return {};
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return core::D().MessageBox(owner, text != nullptr ? text : u"",
                                caption != nullptr ? caption : u"Error", type);
}

BOOL GetSaveFileNameW(OPENFILENAMEW* dialog) {
    if (dialog == nullptr || dialog->lpstrFile == nullptr || dialog->nMaxFile == 0)
        return FALSE;
    auto chosen = core::D().SaveFileDialog(*dialog);
    if (!chosen || chosen->empty())
        return FALSE;
    std::u16string path = std::move(*chosen);
    const std::size_t nameStart =
        path.find_last_of(u"/\\") == std::u16string::npos ? 0 : path.find_last_of(u"/\\") + 1;
    if (path.find(u'.', nameStart) == std::u16string::npos) {
        const std::u16string extension = ExtensionFor(*dialog);
        if (!extension.empty())
            path += u"." + extension;
    }
    if (path.size() + 1 > dialog->nMaxFile)
        return FALSE;
    path.copy(dialog->lpstrFile, path.size());
    dialog->lpstrFile[path.size()] = u'\0';
    dialog->nFileOffset = static_cast<WORD>(nameStart);
    const std::size_t dot = path.find_last_of(u'.');
    dialog->nFileExtension =
        dot != std::u16string::npos && dot >= nameStart ? static_cast<WORD>(dot + 1) : 0;
    return TRUE;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, int) {
    if (file == nullptr || file[0] == u'\0')
        return ShellResult(kShellFileNotFound);
    if (verb != nullptr && std::u16string_view(verb) != u"open")
        return ShellResult(kShellNoAssociation);
    return ShellResult(core::D().ShellOpen(file) ? kShellOk : kShellNoAssociation);
}

void ExitProcess(UINT exitCode) {
    std::fflush(nullptr);
    core::D().ExitProcess(exitCode);
    std::_Exit(static_cast<int>(exitCode)); // a driver never returns from it
}

} // namespace win32
