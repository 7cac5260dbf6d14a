// What the window is offered from outside that no picture or code can come of: folders, FIFOs,
// devices and bombs dropped on it, and texts pasted far past what a QR code holds. Each is
// refused as a non-picture or a text too long, at once, and the window goes on answering.
#include "support/RunningMainWindow.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace win32;
using vellora::test::RunningMainWindow;
namespace fs = std::filesystem;

// A reader that waits on the FIFO is let go after a while, and the test learns it had to.
class FifoRelease {
public:
    explicit FifoRelease(fs::path fifo) : m_fifo(std::move(fifo)) {
        m_thread = std::thread([this] {
            for (int i = 0; i < 300 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_done)
                return;
            m_released = true;
            const int fd = open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
        });
    }
    ~FifoRelease() {
        m_done = true;
        m_thread.join();
    }
    bool Released() const { return m_released; }

private:
    fs::path m_fifo;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

// The peak of the process's resident memory since the last reset, in KiB.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}

void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

class OutsideInputTest : public RunningMainWindow {
protected:
    void SetUp() override {
        RunningMainWindow::SetUp();
        folder = fs::temp_directory_path() / ("vellora-outside-" + std::to_string(getpid()));
        fs::create_directories(folder / "a folder.png");
        fifo = folder / "fifo.png";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    void TearDown() override {
        RunningMainWindow::TearDown();
        fs::remove_all(folder);
    }
    void Drop(std::vector<std::u16string> paths) {
        desk->Run([&] { host::FilesDropped(main, std::move(paths), {300, 300}); });
        desk->Advance(std::chrono::milliseconds(10));
    }
    // The window still does its work: a text typed in gets its picture.
    void ExpectAnswering() {
        SetText(u"still here");
        Focus(u"qrcode_content");
        desk->Press(VK_TAB);
        EXPECT_EQ(Text(), u"still here");
        EXPECT_NE(Picture(), nullptr);
        EXPECT_TRUE(IsWindow(main));
    }

    fs::path folder;
    fs::path fifo;
};

TEST_F(OutsideInputTest, FoldersFifosAndDevicesDroppedAreRefusedAsNonPicturesAtOnce) {
    SetText(u"kept");
    const auto start = std::chrono::steady_clock::now();
    {
        const FifoRelease release(fifo);
        Drop({(folder / "a folder.png").u16string(), fifo.u16string(), u"/dev/zero",
              folder.u16string()});
        EXPECT_FALSE(release.Released()) << "the drop waited for a writer of the FIFO";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(Text(), u"kept");
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"没有发现二维码"});
    ExpectAnswering();
}

TEST_F(OutsideInputTest, PicturesPastTheLimitsDroppedAreRefusedWithoutTheirMemory) {
    const fs::path bombs = fs::path(VELLORA_SOURCE_DIR) / "fuzz/reproducers/PictureReaderFuzz";
    // A sparse file past the size bound costs nothing on the disk.
    const fs::path large = folder / "large.png";
    std::ofstream(large) << "\x89PNG";
    fs::resize_file(large, std::uintmax_t{1536} << 20);
    ResetPeakResident();
    const long before = PeakResidentKiB();
    Drop({(bombs / "png-2x2-inflates-64mib").u16string(),
          (bombs / "png-idat-length-576mib").u16string(), (bombs / "bmp-16449295x16").u16string(),
          (bombs / "gif-4372x27924").u16string(), large.u16string()});
    EXPECT_LT(PeakResidentKiB() - before, 16 * 1024);
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"没有发现二维码"});
    ExpectAnswering();
}

TEST_F(OutsideInputTest, APastedImageWhoseDataInflatesPastItsRowsIsRefusedWithoutItsMemory) {
    const fs::path bomb =
        fs::path(VELLORA_SOURCE_DIR) / "fuzz/reproducers/PictureReaderFuzz/png-2x2-inflates-64mib";
    std::ifstream file(bomb, std::ios::binary);
    desk->SetForeignClipboardImage(
        {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    SetText(u"kept");
    Focus(u"qrcode_content");
    desk->Advance(std::chrono::milliseconds(10));
    ResetPeakResident();
    const long before = PeakResidentKiB();
    desk->Chord({VK_CONTROL, 'V'});
    desk->Advance(std::chrono::milliseconds(10));
    EXPECT_LT(PeakResidentKiB() - before, 16 * 1024);
    EXPECT_EQ(Text(), u"kept");
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"没有发现二维码"});
}

// The clipboard's own copies of what is offered (the transfer and its block, 20 MiB each for 10 Mi
// characters) are the floor; the field, the undo and the encoder add nothing to them.
TEST_F(OutsideInputTest, ATenMegabytePasteIsRefusedAsTooLongWithNothingBeyondTheClipboardsCopy) {
    const std::u16string huge(10u << 20, u'a');
    desk->SetForeignClipboardText(huge);
    SetText(u"");
    Focus(u"qrcode_content");
    desk->Advance(std::chrono::milliseconds(10));
    ResetPeakResident();
    const long before = PeakResidentKiB();
    desk->Chord({VK_CONTROL, 'V'});
    desk->Press(VK_TAB);
    desk->Advance(std::chrono::milliseconds(10));
    const long grown = PeakResidentKiB() - before;
    EXPECT_EQ(Notices(), std::vector<std::u16string>{std::u16string(MainWnd::kTooLongNotice)});
    RecordProperty("PeakGrowthKiB", std::to_string(grown));
    const long offeredKiB = static_cast<long>(huge.size() * sizeof(char16_t) / 1024);
    EXPECT_LT(grown, 3 * offeredKiB) << "peak grew by " << grown << " KiB";
    EXPECT_EQ(Text(), u"");
}

} // namespace
