// The picture reader: a bounded regular file, the limits checked on its header, then stb_image.
#include "decoder/ImageFile.h"

#include "decoder/PictureDecoders.h"
#include "decoder/RegularFile.h"

#include "platform/pictures/PictureLimits.h"

#include <stb_image.h>

#include <memory>

// Turns encoded pictures into grey images, or into a one-line reason why there is none. A path
// goes through a size-bounded read, then its bytes through a header check that picks the decoder
// by format. What the decoder returns counts only if its width and height match the header's. An
// empty image is the sign of failure throughout, and the error text is worked out only afterwards.
LumImage FromRgba(const std::uint8_t* pixels, int width, int height) {
    ScreenImage view;
    view.pixels = pixels;
    view.width = width;
    view.height = height;
    view.stride = width * 4;
    view.layout = PixelLayout::Rgba;
    return ToLum(view);
}

LumImage LoadByStb(std::span<const std::uint8_t> bytes) {
    int width = 0, height = 0, components = 0;
    // Asking for 4 components gives RGBA rows whatever the source holds, which is the layout
    // FromRgba declares. The pointer owns stb's buffer and frees it after the grey copy is made.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                              &components, 4),
        stbi_image_free);
    return pixels != nullptr ? FromRgba(pixels.get(), width, height) : LumImage();
}

LumImage LoadImage(std::span<const std::uint8_t> bytes) {
    // The header is checked before a decoder runs, so a picture past the limits is refused without
    // being decoded.
    const auto header = pictures::CheckPicture(bytes);
    if (!header)
        return {};
    LumImage image;
    switch (header->format) {
    case pictures::PictureFormat::Webp:
        image = LoadWebp(bytes);
        break;
    case pictures::PictureFormat::Tiff:
        image = LoadTiff(bytes);
        break;
    case pictures::PictureFormat::Bmp:
        // stb gets a BMP only when LoadOtherBmp returns an empty image.
        image = LoadOtherBmp(bytes);
        if (image.Empty())
            image = LoadByStb(bytes);
        break;
    default:
        image = LoadByStb(bytes);
        break;
    }
    // Only at the measures the limits passed: a decoder that reads others is not trusted.
    if (image.width != header->width || image.height != header->height)
        return {};
    return image;
}

PictureFile ReadPictureFile(const std::string& path) {
    const FileBytes file = ReadRegularFile(path, pictures::kMaxPictureBytes);
    if (file.fault != FileFault::None)
        return {{}, FileFaultMessage(file, path, pictures::kMaxPictureBytes)};
    return PictureFromBytes(file.bytes, path);
}

PictureFile PictureFromBytes(std::span<const std::uint8_t> bytes, const std::string& name) {
    PictureFile picture{LoadImage(bytes), {}};
    if (!picture.image.Empty())
        return picture;
    // The format is looked up again only to choose the message: a missing library first, then a
    // recognised but unreadable picture, then bytes of no known format.
    const auto format = pictures::PictureFormatOf(bytes);
    if (const std::string_view library = MissingLibraryFor(format); !library.empty())
        picture.error = "cannot read '" + name + "': " + std::string(library) + " is missing";
    else
        picture.error = format ? "'" + name + "' is a damaged picture or one past the limits (" +
                                     std::to_string(pictures::kMaxImagePixels) + " pixels)"
                               : "not a picture: '" + name + "'";
    return picture;
}

// Uses the same limit and wording as ReadPictureFile, so both give the same line for the same
// fault.
std::string PictureFileFault(const std::string& path) {
    return FileFaultMessage(CheckRegularFile(path, pictures::kMaxPictureBytes), path,
                            pictures::kMaxPictureBytes);
}

LumImage LoadImageFile(const std::string& path) {
    return ReadPictureFile(path).image;
}
