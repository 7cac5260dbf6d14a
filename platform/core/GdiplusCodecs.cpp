// The GDI+ encoder list (PNG and BMP) and saving an image to a file.
#include "platform/core/FileReplace.h"
#include "platform/core/GdiObjects.h"
#include "platform/core/GdiplusObjects.h"
#include "platform/core/Pixels.h"

#include <cerrno>
#include <string>

namespace win32::Gdiplus {
namespace {

// The system's well-known encoder and format identifiers.
constexpr CLSID kPngEncoder{
    0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr CLSID kBmpEncoder{
    0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kPngFormat{
    0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kBmpFormat{
    0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// One row of the encoder table. The clsid is what a caller passes back to choose the encoder when
// saving, while format is only reported. The views point at string literals, so a row owns
// nothing.
struct Codec {
    CLSID clsid;
    GUID format;
    std::u16string_view name;
    std::u16string_view description;
    std::u16string_view extensions;
    std::u16string_view mimeType;
};

// GdipGetImageEncoders reports the rows in this order. Counts and sizes follow the table by
// themselves, but a new row also needs its own branch in GdipSaveImageToFile.
constexpr Codec kCodecs[] = {
    {kBmpEncoder, kBmpFormat, u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp"},
    {kPngEncoder, kPngFormat, u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png"},
};
constexpr DWORD kEncoderFlags = 0x00010001 | 0x00000004; // built-in, encoder, supports bitmap

// Counts one extra unit per string for its terminator: "BMP" takes (3 + 1) * 2 = 8 bytes.
std::size_t StringBytes() {
    std::size_t bytes = 0;
    for (const Codec& codec : kCodecs)
        for (auto text : {codec.name, codec.description, codec.extensions, codec.mimeType})
            bytes += (text.size() + 1) * sizeof(WCHAR);
    return bytes;
}

// The size query and the check in GdipGetImageEncoders both use this sum, so a buffer of the
// reported size is exactly large enough for the records and the strings behind them.
std::size_t ListBytes() {
    return sizeof(kCodecs) / sizeof(Codec) * sizeof(ImageCodecInfo) + StringBytes();
}

// Errors of permission or of a read-only file system become AccessDenied; the others are reported
// as Win32Error.
Status StatusForErrno(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? AccessDenied : Win32Error;
}

} // namespace

// Comes before GdipGetImageEncoders, which accepts only the count given here and a buffer of at
// least this size.
Status GdipGetImageEncodersSize(UINT* count, UINT* size) {
    if (!detail::GetRegistry().starts)
        return GdiplusNotInitialized;
    if (!count || !size)
        return InvalidParameter;
    *count = static_cast<UINT>(std::size(kCodecs));
    *size = static_cast<UINT>(ListBytes());
    return Ok;
}

Status GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
    if (!detail::GetRegistry().starts)
        return GdiplusNotInitialized;
    if (!encoders || count != std::size(kCodecs) || size < ListBytes())
        return InvalidParameter;
    // The strings follow the records in the caller's buffer, which the caller frees at once.
    auto* text = reinterpret_cast<WCHAR*>(encoders + std::size(kCodecs));
    // Copies one string with its terminator to the write position and moves that position past it,
    // so the next string starts right behind. Returns where the copy begins.
    auto place = [&text](std::u16string_view s) {
        const WCHAR* start = text;
        text = std::copy(s.begin(), s.end(), text);
        *text++ = u'\0';
        return start;
    };
    for (std::size_t i = 0; i < std::size(kCodecs); ++i) {
        const Codec& codec = kCodecs[i];
        ImageCodecInfo& info = encoders[i];
        // Clears the fields that are not set below, since the caller's buffer may hold anything.
        info = ImageCodecInfo{};
        info.Clsid = codec.clsid;
        info.FormatID = codec.format;
        info.CodecName = place(codec.name);
        info.DllName = nullptr;
        info.FormatDescription = place(codec.description);
        info.FilenameExtension = place(codec.extensions);
        info.MimeType = place(codec.mimeType);
        info.Flags = kEncoderFlags;
        info.Version = 1;
    }
    return Ok;
}

Status GdipSaveImageToFile(GpImage* image, const WCHAR* fileName, const CLSID* encoder,
                           const EncoderParameters*) {
    if (!detail::GetRegistry().starts)
        return GdiplusNotInitialized;
    detail::ImageObject* found = detail::FindImage(image);
    if (!found || !fileName || !encoder || fileName[0] == u'\0')
        return InvalidParameter;
    const bool png = *encoder == kPngEncoder;
    if (!png && !(*encoder == kBmpEncoder))
        return FileNotFound; // no such encoder
    // With -1 as the length the result includes the terminator: "a.png" gives 6, an empty name 1
    // and a failed conversion 0.
    const int length = WideCharToMultiByte(CP_UTF8, 0, fileName, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return InvalidParameter;
    std::string path(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, fileName, -1, path.data(), length, nullptr, nullptr);
    // Drops the terminator that the conversion wrote, so the path holds the name alone.
    path.resize(static_cast<std::size_t>(length) - 1);
    const PixelView view = detail::View(*found).View();
    std::vector<std::uint8_t> bytes;
    if (png) {
        auto encoded = pixels::EncodePng(view);
        if (!encoded)
            return GenericError;
        bytes = std::move(*encoded);
    } else {
        // This encoder reports failure by an empty result, unlike the PNG one.
        bytes = pixels::EncodeBmp(view, pixels::BmpForm::StraightAlpha32);
        if (bytes.empty())
            return GenericError;
    }
    // Encoding is finished by now, so an image that can't be encoded leaves the file untouched.
    const int error = files::ReplaceFile(path, bytes);
    return error == 0 ? Ok : StatusForErrno(error);
}

} // namespace win32::Gdiplus
