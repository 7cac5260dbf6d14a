// Message boxes, the save dialog, the shell's open verb and the end of the process: the driver
// carries them out; the save dialog's loop, its extension rule and its overwrite question are
// the system's and live here.
#include "platform/core/Log.h"
#include "platform/core/SaveFolder.h"
#include "platform/core/Translation.h"
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace win32 {
namespace {

constexpr std::uintptr_t kShellOk = 42;            // anything above 32 is success
constexpr std::uintptr_t kShellFileNotFound = 2;   // SE_ERR_FNF
constexpr std::uintptr_t kShellNoAssociation = 31; // SE_ERR_NOASSOC

HINSTANCE ShellResult(std::uintptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

OwnSaveDialog ownSaveDialog = nullptr;

// The extension the dialog adds to a name typed without one: the selected filter's, when it
// names a single one, else the default extension.
std::u16string ExtensionFor(const SaveDialogRequest& request, DWORD filterIndex) {
    if (filterIndex >= 1 && filterIndex <= request.filters.size()) {
        const std::u16string_view pattern = request.filters[filterIndex - 1].second;
        if (pattern.size() > 2 && pattern.substr(0, 2) == u"*." &&
            pattern.find_first_of(u"*?;", 2) == std::u16string_view::npos)
            return std::u16string(pattern.substr(2));
    }
    return request.defaultExtension;
}

SaveDialogRequest RequestFrom(const OPENFILENAMEW& dialog) {
    SaveDialogRequest request;
    request.owner = dialog.hwndOwner;
    if (dialog.lpstrTitle != nullptr)
        request.title = dialog.lpstrTitle;
    const WCHAR* end = std::find(dialog.lpstrFile, dialog.lpstrFile + dialog.nMaxFile, u'\0');
    request.fileName.assign(static_cast<const WCHAR*>(dialog.lpstrFile), end);
    if (dialog.lpstrInitialDir != nullptr)
        request.folder = dialog.lpstrInitialDir;
    // Pairs of NUL-ended strings, the list ended by a second NUL.
    for (const WCHAR* p = dialog.lpstrFilter; p != nullptr && *p != u'\0';) {
        const std::u16string_view description(p);
        p += description.size() + 1;
        const std::u16string_view pattern(p);
        p += pattern.size() + 1;
        request.filters.emplace_back(std::u16string(description), std::u16string(pattern));
        if (pattern.empty())
            break;
    }
    request.filterIndex = dialog.nFilterIndex;
    request.flags = dialog.Flags;
    if (dialog.lpstrDefExt != nullptr)
        request.defaultExtension = dialog.lpstrDefExt;
    request.maxFile = dialog.nMaxFile;
    return request;
}

std::size_t NameStart(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// The owner takes no input while the dialog is open, and gets the keyboard back after it: the
// window that had it has it again. An owner disabled already belongs to a dialog further out,
// which gives the keyboard back when it closes.
class DisabledOwner {
public:
    explicit DisabledOwner(HWND owner) : m_owner(owner) {
        if (m_owner == nullptr || !IsWindow(m_owner)) {
            m_owner = nullptr;
            return;
        }
        m_wasDisabled = IsWindowEnabled(m_owner) == FALSE;
        m_focus = core::HandKeyboardToDialog(m_owner);
        EnableWindow(m_owner, FALSE);
    }
    ~DisabledOwner() {
        if (m_owner == nullptr || m_wasDisabled)
            return;
        if (IsWindow(m_owner))
            EnableWindow(m_owner, TRUE);
        core::ReturnKeyboardFromDialog(m_owner, m_focus);
    }
    DisabledOwner(const DisabledOwner&) = delete;
    DisabledOwner& operator=(const DisabledOwner&) = delete;

private:
    HWND m_owner;
    HWND m_focus = nullptr;
    bool m_wasDisabled = false;
};

// Runs the program's messages while a dialog or message box of the driver is open: the owner
// keeps painting and its timers keep running. A quit, or the owner going away, closes it.
template <class Ended, class Close> auto RunBeside(HWND owner, Ended ended, Close close) {
    bool quit = false;
    int quitCode = 0;
    bool closing = false;
    for (;;) {
        if (auto result = ended()) {
            if (quit)
                PostQuitMessage(quitCode);
            return *result;
        }
        if (!closing && (quit || (owner != nullptr && !IsWindow(owner)))) {
            closing = true;
            close();
            continue;
        }
        MSG msg{};
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        core::D().Wait(core::NextDeadline());
    }
}

// The desktop's dialog, or the program's own where the desktop has none.
SaveDialogResult RunDialog(const SaveDialogRequest& request) {
    if (core::D().OpenSaveDialog(request)) {
        SaveDialogResult result = RunBeside(
            request.owner, [] { return core::D().SaveDialogEnded(); },
            [] { core::D().CloseSaveDialog(); });
        if (result.end != SaveDialogEnd::Unavailable)
            return result;
    }
    if (ownSaveDialog == nullptr) {
        log::Warning("save dialog", "no desktop dialog and no own one: nothing to save with");
        return {SaveDialogEnd::Unavailable};
    }
    log::Info("save dialog", "no desktop dialog: the program's own one serves");
    std::u16string folder = request.folder;
    std::u16string name = request.fileName;
    if (const std::size_t start = NameStart(name); start > 0) {
        folder = name.substr(0, start - 1);
        name.erase(0, start);
    }
    if (folder.empty()) {
        std::error_code error;
        folder = std::filesystem::current_path(error).u16string();
    }
    const auto chosen = ownSaveDialog(request.owner, request.title, folder, name);
    if (!chosen || chosen->empty())
        return {SaveDialogEnd::Cancelled};
    // A name alone, or a path relative to the folder, is taken in the folder.
    const std::filesystem::path path = std::filesystem::path(folder) / *chosen;
    return {SaveDialogEnd::Chosen, path.u16string(), 0, false};
}

bool Exists(std::u16string_view path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

// The system's question before a file is replaced.
bool MayReplace(const SaveDialogRequest& request, std::u16string_view path) {
    const std::u16string text = std::u16string(path.substr(NameStart(path))) +
                                translation::Translate(u" 已存在。\n要替换它吗?");
    return MessageBoxW(request.owner, text.c_str(), translation::Translate(u"确认另存为").c_str(),
                       MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const DisabledOwner disabled(owner);
    const int box = core::D().OpenMessageBox(owner, text != nullptr ? text : u"",
                                             caption != nullptr ? caption : u"Error", type);
    if (box == 0)
        return 0;
    return RunBeside(
        owner, [box] { return core::D().MessageBoxEnded(box); },
        [box] { core::D().CloseMessageBox(box); });
}

BOOL GetSaveFileNameW(OPENFILENAMEW* dialog) {
    if (dialog == nullptr || dialog->lpstrFile == nullptr || dialog->nMaxFile == 0)
        return FALSE;
    SaveDialogRequest request = RequestFrom(*dialog);
    if (request.folder.empty() && NameStart(request.fileName) == 0)
        request.folder = core::InitialSaveFolder();
    const DisabledOwner disabled(request.owner);
    std::u16string path;
    for (;;) {
        const SaveDialogResult result = RunDialog(request);
        if (result.end != SaveDialogEnd::Chosen || result.path.empty())
            return FALSE;
        path = result.path;
        bool extended = false;
        if (path.find(u'.', NameStart(path)) == std::u16string::npos) {
            const std::u16string extension = ExtensionFor(
                request, result.filterIndex != 0 ? result.filterIndex : request.filterIndex);
            if (!extension.empty()) {
                path += u"." + extension;
                extended = true;
            }
        }
        // The dialog asked about the name it gave back, not about the one with the extension.
        const bool asked = result.askedToReplace && !extended;
        if ((request.flags & OFN_OVERWRITEPROMPT) == 0 || asked || !Exists(path) ||
            MayReplace(request, path))
            break;
        request.fileName = path; // a refusal returns to the dialog
        if (result.filterIndex != 0)
            request.filterIndex = result.filterIndex;
    }
    if (path.size() + 1 > dialog->nMaxFile)
        return FALSE;
    core::RememberSaveFolder(path);
    path.copy(dialog->lpstrFile, path.size());
    dialog->lpstrFile[path.size()] = u'\0';
    const std::size_t nameStart = NameStart(path);
    dialog->nFileOffset = static_cast<WORD>(nameStart);
    const std::size_t dot = path.find_last_of(u'.');
    dialog->nFileExtension =
        dot != std::u16string::npos && dot >= nameStart ? static_cast<WORD>(dot + 1) : 0;
    return TRUE;
}

void SetOwnSaveDialog(OwnSaveDialog dialog) {
    ownSaveDialog = dialog;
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
