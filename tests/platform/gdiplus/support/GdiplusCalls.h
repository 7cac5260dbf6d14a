// The fixtures of the GDI+ tests: a started GDI+, and a folder to save pictures in.
#pragma once

#include "platform/core/GdiInternal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace win32::Gdiplus::testing_support {

using namespace win32;
using namespace win32::Gdiplus;

// Gives each test a started GDI+ and checks at its end that no image or graphics is left over.
// SavingToAFile builds on it with a folder of its own and the class ids of the PNG and BMP
// encoders, so its SetUp calls the base first and its TearDown calls it last. The free functions
// below look at what a save left on disk.
class GdiplusCalls : public testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
    }
    void TearDown() override {
        // Counted before the shutdown: the last one ends every object and would hide a leak.
        EXPECT_EQ(Gdiplus::CountLiveObjects().images, 0);
        EXPECT_EQ(Gdiplus::CountLiveObjects().graphics, 0);
        GdiplusShutdown(m_token);
    }

    // The caller disposes of the canvas. The graphics used to clear it is deleted here, since an
    // image with a live graphics refuses disposal.
    static GpBitmap* Canvas(int width, int height, ARGB colour) {
        GpBitmap* canvas = nullptr;
        EXPECT_EQ(
            GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &canvas),
            Ok);
        GpGraphics* graphics = nullptr;
        EXPECT_EQ(GdipGetImageGraphicsContext(AsImage(canvas), &graphics), Ok);
        EXPECT_EQ(GdipGraphicsClear(graphics, colour), Ok);
        GdipDeleteGraphics(graphics);
        return canvas;
    }

    // The caller deletes the bitmap. The background shows only where the picture is not opaque.
    static HBITMAP ToHbitmap(GpBitmap* bitmap, ARGB background = 0) {
        HBITMAP result = nullptr;
        EXPECT_EQ(GdipCreateHBITMAPFromBitmap(bitmap, &result, background), Ok);
        return result;
    }

    ULONG_PTR m_token = 0;
};

class SavingToAFile : public GdiplusCalls {
protected:
    void SetUp() override {
        GdiplusCalls::SetUp();
        // The random suffix keeps test processes running side by side out of each other's folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("gdiplus-save-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_folder);
        UINT count = 0, size = 0;
        GdipGetImageEncodersSize(&count, &size);
        std::vector<std::uint8_t> buffer(size);
        auto* list = reinterpret_cast<ImageCodecInfo*>(buffer.data());
        GdipGetImageEncoders(count, size, list);
        // The names point into `buffer`, which ends with this method, so only the class ids are
        // copied out.
        for (UINT i = 0; i < count; ++i) {
            if (std::u16string_view(list[i].MimeType) == u"image/png")
                m_png = list[i].Clsid;
            if (std::u16string_view(list[i].MimeType) == u"image/bmp")
                m_bmp = list[i].Clsid;
        }
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        GdiplusCalls::TearDown();
    }
    std::u16string PathOf(const std::string& name) const {
        const std::string path = (m_folder / name).string();
        // Each char becomes one UTF-16 unit, which is right for ASCII paths only.
        return std::u16string(path.begin(), path.end());
    }

    std::filesystem::path m_folder;
    CLSID m_png{};
    CLSID m_bmp{};
};

// A file that cannot be opened gives an empty vector, which IsPng takes as no PNG.
inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), {});
}

// The size is tested first, so the bytes compared exist; a file of just the 8-byte signature does
// not count.
inline bool IsPng(const std::filesystem::path& path) {
    const auto bytes = ReadFile(path);
    return bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

// Counts direct entries only, a subfolder as one, and throws when the folder does not exist.
inline std::size_t EntriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

} // namespace win32::Gdiplus::testing_support
