// `vellora --scan FILE` against the peers reading the same picture, each told to read QR codes
// only: zbarimg and ZXingReader, whole processes in pairs measured in one run. The ratio is
// against the faster of the two (goal: at most 0.5).
#include "Paired.h"
#include "Processes.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct Sample {
    const char* file; // of tests/decoder/blackbox
    bool code;        // whether it holds one: vellora exits 1 without, zbarimg 4, ZXingReader 0
};

constexpr Sample kSamples[] = {
    {"clean.png", true},
    {"busy-small.png", true},
    {"at-an-angle.png", true},
    {"none-busy.png", false},
};

} // namespace

int main() {
    const std::string exe = std::string(VELLORA_BINARY_DIR) + "/bin/vellora";
    const std::string samples = std::string(VELLORA_SOURCE_DIR) + "/tests/decoder/blackbox/";
    for (const Sample& sample : kSamples) {
        const std::string path = samples + sample.file;
        const int exitCode = sample.code ? 0 : 1;
        const auto ours = [&] { bench::Run({exe, "--scan", path}, exitCode); };
        if (!bench::Run({exe, "--scan", path}, exitCode)) {
            std::printf("vellora --scan %s did not exit with %d\n", sample.file, exitCode);
            return 1;
        }
        const bench::PairTiming zbar = bench::TimePair(ours, [&] {
            bench::Run({"zbarimg", "-q", "--raw", "-Sdisable", "-Sqrcode.enable", path},
                       sample.code ? 0 : 4);
        });
        const bench::PairTiming zxing = bench::TimePair(ours, [&] {
            bench::Run({"ZXingReader", "-format", "QRCode", path});
        });
        const std::string name = std::string("vellora --scan ") + sample.file;
        bench::PrintRatio(name.c_str(), "zbarimg -Sqrcode.enable", zbar, 0.5);
        bench::PrintRatio(name.c_str(), "ZXingReader -format QRCode", zxing, 0.5);
        const bench::PairTiming faster{std::min(zbar.ours, zxing.ours),
                                       std::min(zbar.peer, zxing.peer)};
        bench::PrintRatio("  against the faster peer", "", faster, 0.5);
    }
    return 0;
}
