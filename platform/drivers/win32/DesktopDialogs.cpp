// Message boxes and the save dialog of the system. Each runs its own modal loop on a thread of
// its own, owned by and modal to the program's window, while the program's loop goes on painting;
// its end is posted to the helper window, which wakes the loop.
#include "platform/drivers/win32/DesktopState.h"

#include <commdlg.h>

#include <algorithm>

namespace win32::desktop {
namespace {

BOOL CALLBACK PostToWindow(HWND hwnd, LPARAM message) {
    // Posts instead of sending, so the caller, which holds the dialogs lock, doesn't wait for the
    // dialog's thread. WM_COMMAND carries IDCANCEL, as a press on Cancel would; WM_CLOSE takes no
    // parameter.
    PostMessageW(hwnd, static_cast<UINT>(message), message == WM_COMMAND ? IDCANCEL : 0, 0);
    return TRUE;
}

BOOL CALLBACK RaiseWindow(HWND hwnd, LPARAM) {
    // A dialog's thread can own hidden windows as well, and those must not be brought to the
    // front.
    if (IsWindowVisible(hwnd))
        SetForegroundWindow(hwnd);
    return TRUE;
}

// "description\0patterns\0...\0\0"
std::wstring FilterList(const SaveRequest& request) {
    // One filter "Text" with "*.txt" gives "Text\0*.txt\0\0"; the last NUL closes the list.
    std::wstring list;
    for (const auto& [description, patterns] : request.filters) {
        list += Wide(description);
        list.push_back(L'\0');
        list += Wide(patterns);
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

// Blocks its thread until the dialog ends. The OPENFILENAMEW only points into the local strings,
// so they must live until GetSaveFileNameW returns. Cancelling and failure both come back as
// chosen false.
SaveAnswer RunSaveDialog(const SaveRequest& request, HWND owner) {
    const std::wstring filters = FilterList(request);
    const std::wstring title = Wide(request.title);
    const std::wstring folder = Wide(request.folder);
    std::wstring extension = Wide(request.defaultExtension);
    // lpstrDefExt wants the extension without its dot: ".txt" becomes "txt".
    if (!extension.empty() && extension.front() == L'.')
        extension.erase(0, 1);
    // The buffer carries the proposed name in and the chosen path out. It holds at least the name
    // with its NUL and at least MAX_PATH units: maxFile 0 with a 10-letter name gives 11, raised
    // to 260.
    const std::size_t size = std::max<std::size_t>(request.maxFile, request.fileName.size() + 1);
    std::wstring file(std::max<std::size_t>(size, MAX_PATH), L'\0');
    std::copy(request.fileName.begin(), request.fileName.end(), file.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = request.filterIndex;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = request.flags | OFN_EXPLORER;
    SaveAnswer answer;
    if (GetSaveFileNameW(&dialog)) {
        answer.chosen = true;
        answer.path = Narrow(file.c_str());
        answer.filterIndex = dialog.nFilterIndex;
        // The dialog does not say whether it asked, so this is inferred: with the prompt flag set,
        // a chosen file that exists was confirmed by the user. It has to be checked here, before
        // the program writes the file.
        answer.askedToReplace = (request.flags & OFN_OVERWRITEPROMPT) != 0 &&
                                GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    return answer;
}

} // namespace

int Desktop::OpenMessageBox(Handle owner, const std::u16string& text, const std::u16string& caption,
                            std::uint32_t type) {
    State& state = *m_state;
    const int number = ++state.lastBox;
    // Held until the thread object is stored in its entry; the new thread's first step takes the
    // same lock and so waits for that. Owner and strings are converted in the captures, still on
    // the calling thread.
    std::lock_guard lock(state.dialogs);
    MessageBoxThread& box = state.boxes[number];
    box.thread = std::thread([&state, number, owner = state.SystemHandle(owner), text = Wide(text),
                              caption = Wide(caption), type] {
        {
            std::lock_guard lock(state.dialogs);
            // Until this is set, threadId is 0 and closing or raising finds no windows to address.
            state.boxes[number].threadId = GetCurrentThreadId();
        }
        // Runs without the lock, since it returns only when the box is dismissed and the program's
        // loop needs the lock meanwhile.
        const int result = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
        {
            std::lock_guard lock(state.dialogs);
            MessageBoxThread& ended = state.boxes[number];
            // CloseMessageBox may have recorded IDCANCEL already; a later answer from the box must
            // not replace it.
            if (!ended.result)
                ended.result = result;
        }
        PostMessageW(state.helper, kDialogEnded, 0, 0);
    });
    return number;
}

std::optional<int> Desktop::MessageBoxEnded(int number) {
    std::unique_lock lock(m_state->dialogs);
    const auto found = m_state->boxes.find(number);
    if (found == m_state->boxes.end() || !found->second.result || found->second.reported)
        return std::nullopt;
    // Each result is handed out once. The entry stays in the map because the thread of a box
    // closed by the program still looks up its number there.
    found->second.reported = true;
    const int result = *found->second.result;
    std::thread thread = std::move(found->second.thread);
    lock.unlock();
    if (thread.joinable())
        thread.detach(); // it has posted its end and returns
    return result;
}

void Desktop::CloseMessageBox(int number) {
    std::lock_guard lock(m_state->dialogs);
    const auto found = m_state->boxes.find(number);
    if (found == m_state->boxes.end() || found->second.result)
        return;
    // Recording the result first ends the box for the program at once, even if the window ignores
    // WM_CLOSE, as a Yes/No box does.
    found->second.result = IDCANCEL;
    if (found->second.threadId != 0)
        EnumThreadWindows(found->second.threadId, PostToWindow, WM_CLOSE);
    PostMessageW(m_state->helper, kDialogEnded, 0, 0);
}

bool Desktop::OpenSaveDialog(const SaveRequest& request) {
    State& state = *m_state;
    // One save dialog at a time: an ended one still counts until SaveDialogEnded has collected its
    // answer.
    if (state.saveDialog)
        return false;
    auto dialog = std::make_shared<SaveDialogThread>();
    state.saveDialog = dialog;
    HWND owner = state.SystemHandle(request.owner);
    // The thread holds its own reference to dialog and a copy of request, so both survive
    // SaveDialogEnded dropping the state's pointer.
    dialog->thread = std::thread([&state, dialog, request, owner] {
        {
            std::lock_guard lock(state.dialogs);
            dialog->threadId = GetCurrentThreadId();
        }
        const SaveAnswer answer = RunSaveDialog(request, owner);
        {
            std::lock_guard lock(state.dialogs);
            // An end set by CloseSaveDialog stands, and the late answer is discarded.
            if (!dialog->ended) {
                dialog->answer = answer;
                dialog->ended = true;
            }
        }
        PostMessageW(state.helper, kDialogEnded, 0, 0);
    });
    return true;
}

std::optional<SaveAnswer> Desktop::SaveDialogEnded() {
    std::unique_lock lock(m_state->dialogs);
    if (!m_state->saveDialog || !m_state->saveDialog->ended)
        return std::nullopt;
    const SaveAnswer answer = m_state->saveDialog->answer;
    // Closed by the program, its thread may still be ending the dialog: it keeps what it uses.
    m_state->saveDialog->thread.detach();
    m_state->saveDialog.reset();
    return answer;
}

void Desktop::CloseSaveDialog() {
    std::lock_guard lock(m_state->dialogs);
    SaveDialogThread* dialog = m_state->saveDialog.get();
    if (dialog == nullptr || dialog->ended)
        return;
    // Reports the dialog as cancelled, with chosen false, without waiting for its window to go.
    dialog->ended = true;
    dialog->answer = {};
    if (dialog->threadId != 0)
        EnumThreadWindows(dialog->threadId, PostToWindow, WM_COMMAND);
    PostMessageW(m_state->helper, kDialogEnded, 0, 0);
}

void Desktop::RaiseDialogs() {
    std::lock_guard lock(m_state->dialogs);
    if (m_state->saveDialog && m_state->saveDialog->threadId != 0)
        EnumThreadWindows(m_state->saveDialog->threadId, RaiseWindow, 0);
    // Goes through the boxes from the back and stops at the first one still open, so a single box
    // is raised, after the save dialog.
    for (auto it = m_state->boxes.rbegin(); it != m_state->boxes.rend(); ++it)
        if (!it->second.result && it->second.threadId != 0) {
            EnumThreadWindows(it->second.threadId, RaiseWindow, 0);
            break;
        }
}

} // namespace win32::desktop
