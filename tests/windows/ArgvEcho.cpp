// A child for the Windows process tests: writes each argument after its name on a line of its own
// in UTF-8, as the C runtime split them. "--sleep MS" waits first; "--exit N" ends with N.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    _setmode(1, _O_BINARY);
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::wcscmp(argv[i], L"--sleep") == 0)
            Sleep(static_cast<DWORD>(std::wcstoul(argv[i + 1], nullptr, 10)));
        if (i + 1 < argc && std::wcscmp(argv[i], L"--exit") == 0)
            code = static_cast<int>(std::wcstol(argv[i + 1], nullptr, 10));
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string line(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, line.data(), size, nullptr, nullptr);
        line.back() = '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
    return code;
}
