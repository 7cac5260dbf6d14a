// WebP through libwebp, TIFF through libtiff, each loaded on its first picture: with the
// libraries they bring, they would slow the start of every run that reads neither. A build
// without them (Windows) reads neither format.
#include "decoder/PictureDecoders.h"

#ifndef VELLORA_WEBP_LIBRARY
// Decodes WebP and TIFF files held in memory into luminance images, and gives an empty image when
// that fails. Without VELLORA_WEBP_LIBRARY both loaders give an empty image at once, and
// MissingLibraryFor goes by the format alone. With it, a table of function pointers is filled from
// the shared library on first use and kept in a function-local static. Each loader fetches its
// table, has the library decode to RGBA and hands those pixels to FromRgba. TIFF needs more steps:
// libtiff reads through callbacks over a MemoryFile, and the size is checked before the pixels are
// allocated.
LumImage LoadWebp(std::span<const std::uint8_t>) {
    return {};
}
LumImage LoadTiff(std::span<const std::uint8_t>) {
    return {};
}
std::string_view MissingLibraryFor(std::optional<pictures::PictureFormat> format) {
    return format == pictures::PictureFormat::Webp   ? "libwebp"
           : format == pictures::PictureFormat::Tiff ? "libtiff"
                                                     : "";
}
#else
#include "decoder/SharedModule.h"

#include "platform/pictures/PictureLimits.h"

#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace {

// Null where the library or one of its functions is missing. The library stays loaded.
template <typename Functions> std::unique_ptr<Functions> LoadFunctions(const char* library) {
    void* module = LoadSharedModule(library);
    if (module == nullptr)
        return nullptr;
    auto functions = std::make_unique<Functions>();
    // A table with a gap is dropped here, so callers test one pointer for null and not each
    // function.
    return functions->Find(module) ? std::move(functions) : nullptr;
}

// decltype takes the pointer's type from the library's header without calling the function, so
// nothing here has to be linked against the library.
#define FUNCTION_MEMBER(member, name) decltype(&name) member = nullptr;
#define FUNCTION_FIND(member, name)                                                                \
    member = reinterpret_cast<decltype(&name)>(SharedModuleSymbol(module, #name));                 \
    found = found && member != nullptr;

// The list is expanded twice, once into members and once into lookups, so a function added here is
// both declared and required.
#define WEBP_FUNCTIONS(F)                                                                          \
    F(decodeRgba, WebPDecodeRGBA)                                                                  \
    F(free, WebPFree)

struct Webp {
    WEBP_FUNCTIONS(FUNCTION_MEMBER)
    bool Find(void* module) {
        bool found = true;
        WEBP_FUNCTIONS(FUNCTION_FIND)
        return found;
    }
};

#define TIFF_FUNCTIONS(F)                                                                          \
    F(optionsAlloc, TIFFOpenOptionsAlloc)                                                          \
    F(optionsFree, TIFFOpenOptionsFree)                                                            \
    F(setMostAlloc, TIFFOpenOptionsSetMaxSingleMemAlloc)                                           \
    F(setErrorHandler, TIFFOpenOptionsSetErrorHandlerExtR)                                         \
    F(setWarningHandler, TIFFOpenOptionsSetWarningHandlerExtR)                                     \
    F(clientOpen, TIFFClientOpenExt)                                                               \
    F(close, TIFFClose)                                                                            \
    F(getField, TIFFGetField)                                                                      \
    F(readRgba, TIFFReadRGBAImageOriented)

// One absent function makes Find fail: a libtiff without the open-options calls counts as missing
// altogether.
struct Tiff {
    TIFF_FUNCTIONS(FUNCTION_MEMBER)
    bool Find(void* module) {
        bool found = true;
        TIFF_FUNCTIONS(FUNCTION_FIND)
        return found;
    }
};

#undef FUNCTION_MEMBER
#undef FUNCTION_FIND

// The file in memory as libtiff reads it: read and seek only.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    toff_t at = 0;
};

tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
    auto& file = *static_cast<MemoryFile*>(handle);
    // A seek may have left the position past the end; the test keeps the unsigned subtraction from
    // wrapping round to a huge count.
    const toff_t left = file.at < file.bytes.size() ? file.bytes.size() - file.at : 0;
    // A short count marks the end of the file: with 100 bytes and the position at 90, a read of 20
    // gives 10, and the next gives 0.
    const auto count = static_cast<tmsize_t>(std::min<toff_t>(left, static_cast<toff_t>(size)));
    if (count > 0)
        std::memcpy(buffer, file.bytes.data() + file.at, static_cast<std::size_t>(count));
    file.at += static_cast<toff_t>(count);
    return count;
}

tmsize_t Write(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(handle);
    // The offset is unsigned, so a step back arrives as a huge number and the sum wraps to the
    // right place: from 100, an offset of -20 ends at 80.
    const toff_t base = whence == SEEK_CUR ? file.at : whence == SEEK_END ? file.bytes.size() : 0;
    file.at = base + offset;
    return file.at;
}

// Nothing to release: the bytes belong to the caller of LoadTiff.
int Close(thandle_t) {
    return 0;
}

toff_t Size(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}

// libtiff's messages are for its own tools: a damaged file is said once, by the caller.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    // 1 tells libtiff that the message is dealt with, so it does not go on to the process-wide
    // handler.
    return 1;
}

} // namespace

namespace {

const Webp* WebpLibrary() {
    // Initialised once, even with several threads calling; a failed load is remembered as null and
    // not tried again.
    static const std::unique_ptr<Webp> webp = LoadFunctions<Webp>(VELLORA_WEBP_LIBRARY);
    return webp.get();
}

const Tiff* TiffLibrary() {
    static const std::unique_ptr<Tiff> tiff = LoadFunctions<Tiff>(VELLORA_TIFF_LIBRARY);
    return tiff.get();
}

} // namespace

std::string_view MissingLibraryFor(std::optional<pictures::PictureFormat> format) {
    // The format is compared first, so asking about one format does not load the other's library.
    // For a WebP or TIFF, the question itself loads it.
    if (format == pictures::PictureFormat::Webp && WebpLibrary() == nullptr)
        return "libwebp";
    if (format == pictures::PictureFormat::Tiff && TiffLibrary() == nullptr)
        return "libtiff";
    return "";
}

LumImage LoadWebp(std::span<const std::uint8_t> file) {
    const Webp* webp = WebpLibrary();
    if (webp == nullptr)
        return {};
    int width = 0, height = 0;
    // libwebp allocates the pixels, so its own WebPFree must release them. They live until
    // FromRgba has returned; for a null result the deleter is not called.
    std::unique_ptr<std::uint8_t, void (*)(void*)> pixels(
        webp->decodeRgba(file.data(), file.size(), &width, &height), webp->free);
    return pixels != nullptr ? FromRgba(pixels.get(), width, height) : LumImage();
}

LumImage LoadTiff(std::span<const std::uint8_t> file) {
    const Tiff* tiff = TiffLibrary();
    if (tiff == nullptr)
        return {};
    // Declared before picture, and so destroyed after it: libtiff holds a pointer to it and may
    // call back until the picture is closed.
    MemoryFile memory{file};
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(tiff->optionsAlloc(),
                                                                         tiff->optionsFree);
    // No buffer larger than the RGBA rows of the largest picture: a strip or tile that claims
    // more is refused, not allocated.
    tiff->setMostAlloc(options.get(), pictures::kMaxImagePixels * 4);
    // Set on the options and not globally, so other users of libtiff in the process keep their
    // handlers.
    tiff->setErrorHandler(options.get(), Quiet, nullptr);
    tiff->setWarningHandler(options.get(), Quiet, nullptr);
    // "r" opens for reading; "m" turns memory mapping off, so the data comes through Read and the
    // two mapping callbacks can be null.
    std::unique_ptr<TIFF, void (*)(TIFF*)> picture(
        tiff->clientOpen("picture", "rm", &memory, Read, Write, Seek, Close, Size, nullptr, nullptr,
                         options.get()),
        tiff->close);
    if (picture == nullptr)
        return {};
    std::uint32_t width = 0, height = 0;
    // A missing tag leaves the variable at 0, which the test below turns into an empty image.
    tiff->getField(picture.get(), TIFFTAG_IMAGEWIDTH, &width);
    tiff->getField(picture.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 ||
        static_cast<long long>(width) * height > pictures::kMaxImagePixels)
        return {};
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // The orientation asks for the top row first, where libtiff's default puts the bottom row
    // first. The final 0 lets it carry on after a read error, so a partly damaged picture can
    // still give an image.
    if (tiff->readRgba(picture.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0) == 0)
        return {};
    // Each pixel is red, green, blue and alpha from its lowest byte up: RGBA bytes in memory.
    static_assert(std::endian::native == std::endian::little);
    return FromRgba(reinterpret_cast<const std::uint8_t*>(raster.data()), static_cast<int>(width),
                    static_cast<int>(height));
}
#endif
