// The save dialog's initial folder: the state file under $XDG_STATE_HOME, the XDG user
// directories file for Pictures (what xdg-user-dir reads), and $HOME.
#include "platform/core/SaveFolder.h"

#include "platform/win32.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace win32::core {
namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Base folders of the XDG Base Directory rules: the variable when it holds an absolute path,
// else the fallback under $HOME.
fs::path BaseFolder(const char* variable, const char* underHome) {
    const std::string value = Environment(variable);
    if (!value.empty() && value.front() == '/')
        return value;
    const std::string home = Environment("HOME");
    return home.empty() ? fs::path() : fs::path(home) / underHome;
}

std::string ProgramName() {
    WCHAR path[1024] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    const std::string name = fs::path(std::u16string(path, length)).filename().string();
    return name.empty() ? "vellora" : name;
}

fs::path StateFile() {
    const fs::path base = BaseFolder("XDG_STATE_HOME", ".local/state");
    return base.empty() ? fs::path() : base / ProgramName() / "last-save-folder";
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return !path.empty() && path.is_absolute() && fs::is_directory(path, error);
}

// XDG_PICTURES_DIR="$HOME/Pictures" or "/absolute/path" in user-dirs.dirs.
fs::path PicturesFolder() {
    const fs::path config = BaseFolder("XDG_CONFIG_HOME", ".config");
    std::ifstream file(config / "user-dirs.dirs");
    std::string line;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    while (std::getline(file, line)) {
        if (line.rfind(kKey, 0) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = Environment("HOME") + value.substr(5);
        return value;
    }
    return {};
}

} // namespace

std::u16string InitialSaveFolder() {
    std::string remembered;
    if (const fs::path state = StateFile(); !state.empty()) {
        std::ifstream file(state);
        std::getline(file, remembered);
    }
    for (const fs::path& folder :
         {fs::path(remembered), PicturesFolder(), fs::path(Environment("HOME"))})
        if (IsFolder(folder))
            return folder.u16string();
    return {};
}

void RememberSaveFolder(std::u16string_view path) {
    const fs::path folder = fs::path(path).parent_path();
    const fs::path state = StateFile();
    if (!IsFolder(folder) || state.empty())
        return;
    std::error_code error;
    fs::create_directories(state.parent_path(), error);
    // Written beside and renamed, so that a run that stops half-way leaves the old folder.
    const fs::path partial = state.string() + ".new";
    {
        std::ofstream file(partial, std::ios::trunc);
        file << folder.string() << '\n';
        if (!file.flush())
            return;
    }
    fs::rename(partial, state, error);
}

} // namespace win32::core
