// Dornick's standard output straight to its handle: no text mode turns "\n" into "\r\n", and a
// closed pipe is a failed WriteFile.
#include "decoder/StandardOutput.h"

#include <windows.h>

void PrepareStandardOutput() {}

bool WriteAll(std::string_view bytes) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}
