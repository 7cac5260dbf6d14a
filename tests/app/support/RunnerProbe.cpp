// Lets the app test program stand in for the tool: started with VELLORA_RUNNER_PROBE naming a
// file, it runs the screen decoder from its own folder once, writes the text it got there
// (UTF-16 code units) and the time it took (ms) beside it, and exits before any test runs.
#include "app/DecoderRunner.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

int RunProbe(const std::string& outputPath) {
    win32::DWORD timeoutMs = kDecoderTimeoutMs;
    if (const char* bound = std::getenv("VELLORA_RUNNER_PROBE_TIMEOUT_MS"))
        timeoutMs = static_cast<win32::DWORD>(std::strtoul(bound, nullptr, 10));
    std::u16string commandLine = DecoderCommandLine();
    const auto start = std::chrono::steady_clock::now();
    const std::u16string text = CaptureProcessOutput(commandLine.data(), timeoutMs);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::ofstream(outputPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()),
               static_cast<std::streamsize>(text.size() * sizeof(char16_t)));
    std::ofstream(outputPath + ".ms") << elapsed.count();
    return 0;
}

// Runs before main, so gtest never starts in a probe.
[[maybe_unused]] const bool probeRan = [] {
    const char* outputPath = std::getenv("VELLORA_RUNNER_PROBE");
    if (outputPath == nullptr)
        return false;
    const std::string path = outputPath;
    unsetenv("VELLORA_RUNNER_PROBE"); // the decoder gets the tool's plain environment
    std::fflush(nullptr);
    _exit(RunProbe(path));
}();

} // namespace
