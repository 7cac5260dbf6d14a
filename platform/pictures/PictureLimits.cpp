// The limits of pictures from outside, checked on the file's own structure: the PNG chunk layout
// (W3C PNG, "Datastream structure"), its IHDR and Adam7 passes; the BMP info header; the WebP
// RIFF chunks (VP8, VP8L and VP8X headers); the TIFF first image file directory; stb_image for
// the measures of the other formats.
#include "platform/pictures/PictureLimits.h"

#include <stb_image.h>
#include <zlib.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pictures {
namespace {

struct Signature {
    PictureFormat format;
    std::string_view bytes;
};

constexpr std::array kSignatures{
    Signature{PictureFormat::Png, std::string_view("\x89PNG\r\n\x1a\n", 8)},
    Signature{PictureFormat::Jpeg, "\xFF\xD8\xFF"},
    Signature{PictureFormat::Bmp, "BM"},
    Signature{PictureFormat::Gif, "GIF87a"},
    Signature{PictureFormat::Gif, "GIF89a"},
    Signature{PictureFormat::Psd, "8BPS"},
    Signature{PictureFormat::Tiff, std::string_view("II*\0", 4)},
    Signature{PictureFormat::Tiff, std::string_view("MM\0*", 4)},
};

// "RIFF", the size, then "WEBP".
bool IsWebp(std::span<const std::uint8_t> file) {
    return file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
           std::memcmp(file.data() + 8, "WEBP", 4) == 0;
}

} // namespace

std::optional<PictureFormat> PictureFormatOf(std::span<const std::uint8_t> file) {
    if (IsWebp(file))
        return PictureFormat::Webp;
    for (const Signature& signature : kSignatures)
        if (file.size() >= signature.bytes.size() &&
            std::memcmp(file.data(), signature.bytes.data(), signature.bytes.size()) == 0)
            return signature.format;
    return std::nullopt;
}

namespace {

std::uint32_t Big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

std::uint32_t Little32(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

std::uint16_t Little16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool WithinPixels(long long width, long long height) {
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX &&
           width * height <= kMaxImagePixels;
}

// The bytes of the filtered rows of a PNG: a filter byte before each row of each pass.
unsigned long long PngRowBytes(std::uint32_t width, std::uint32_t height, unsigned bitsPerPixel,
                               bool interlaced) {
    struct Pass {
        unsigned x0, y0, dx, dy;
    };
    static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
    static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const std::span<const Pass> passes = interlaced ? std::span<const Pass>(kAdam7) : kWhole;
    unsigned long long total = 0;
    for (const Pass& pass : passes) {
        const unsigned long long columns =
            width > pass.x0 ? (width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const unsigned long long rows =
            height > pass.y0 ? (height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (columns != 0 && rows != 0)
            total += rows * (1 + (columns * bitsPerPixel + 7) / 8);
    }
    return total;
}

// Bits per pixel of an IHDR's colour type and bit depth; 0 for a combination PNG does not allow.
unsigned PngBitsPerPixel(unsigned colourType, unsigned bitDepth) {
    struct Type {
        unsigned colourType, channels;
    };
    static constexpr Type kTypes[] = {{0, 1}, {2, 3}, {3, 1}, {4, 2}, {6, 4}};
    for (const Type& type : kTypes)
        if (type.colourType == colourType &&
            (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16))
            return type.channels * bitDepth;
    return 0;
}

// Inflates the zlib stream spread over the IDAT chunks into a small buffer that is thrown away,
// and stops as soon as it gives more than `most` bytes.
class InflateCount {
public:
    explicit InflateCount(unsigned long long most) : m_most(most) {
        m_started = inflateInit(&m_stream) == Z_OK;
        m_ok = m_started;
    }
    ~InflateCount() {
        if (m_started)
            inflateEnd(&m_stream);
    }
    InflateCount(const InflateCount&) = delete;
    InflateCount& operator=(const InflateCount&) = delete;

    // False once the data is corrupt or inflates past the bound.
    bool Feed(std::span<const std::uint8_t> data) {
        m_stream.next_in = const_cast<Bytef*>(data.data());
        m_stream.avail_in = static_cast<uInt>(data.size());
        while (m_ok && !m_ended && m_stream.avail_in > 0) {
            std::array<Bytef, 16384> scratch;
            m_stream.next_out = scratch.data();
            m_stream.avail_out = scratch.size();
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            m_inflated += scratch.size() - m_stream.avail_out;
            m_ended = result == Z_STREAM_END;
            m_ok = (result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR) &&
                   m_inflated <= m_most;
        }
        return m_ok;
    }

private:
    z_stream m_stream{};
    unsigned long long m_most;
    unsigned long long m_inflated = 0;
    bool m_started = false;
    bool m_ok = false;
    bool m_ended = false;
};

std::optional<PictureHeader> CheckPng(std::span<const std::uint8_t> file) {
    constexpr std::size_t kSignatureBytes = 8;
    constexpr std::size_t kChunkFrame = 12; // length, type and CRC around the data
    constexpr std::uint32_t kIhdrBytes = 13;
    std::size_t at = kSignatureBytes;
    std::optional<PictureHeader> header;
    std::optional<InflateCount> idat;
    while (file.size() - at >= kChunkFrame) {
        const std::uint32_t length = Big32(&file[at]);
        if (length > file.size() - at - kChunkFrame)
            return std::nullopt; // a length that promises more than the file holds
        const std::string_view type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::span<const std::uint8_t> data = file.subspan(at + 8, length);
        at += kChunkFrame + length;
        if (!header) {
            if (type != "IHDR" || length != kIhdrBytes)
                return std::nullopt;
            const std::uint32_t width = Big32(&data[0]);
            const std::uint32_t height = Big32(&data[4]);
            const unsigned bits = PngBitsPerPixel(data[9], data[8]);
            if (!WithinPixels(width, height) || bits == 0 || data[12] > 1)
                return std::nullopt;
            header = PictureHeader{PictureFormat::Png, static_cast<int>(width),
                                   static_cast<int>(height)};
            idat.emplace(PngRowBytes(width, height, bits, data[12] == 1));
        } else if (type == "IDAT" && !idat->Feed(data)) {
            return std::nullopt;
        } else if (type == "IEND") {
            return header;
        }
    }
    // Cut short before IEND: the bytes left may be the start of a chunk whose length promises
    // more than the file holds, and no PNG without IEND is read.
    return std::nullopt;
}

constexpr std::uint32_t kOs2InfoBytes = 64;

std::optional<PictureHeader> CheckBmp(std::span<const std::uint8_t> file) {
    constexpr std::size_t kFileHeader = 14;
    if (file.size() < kFileHeader + 16)
        return std::nullopt;
    const std::uint8_t* info = &file[kFileHeader];
    const std::uint32_t infoBytes = Little32(info);
    long long width = 0;
    long long height = 0;
    unsigned bits = 0;
    std::uint32_t compression = 0;
    if (infoBytes == 12) { // OS/2 core header
        width = Little16(info + 4);
        height = Little16(info + 6);
        bits = Little16(info + 10);
    } else if (infoBytes >= 40 && file.size() >= kFileHeader + 40) { // Windows, or OS/2 2.x
        width = static_cast<std::int32_t>(Little32(info + 4));
        height = std::llabs(static_cast<std::int32_t>(Little32(info + 8)));
        bits = Little16(info + 14);
        compression = Little32(info + 16);
    } else {
        return std::nullopt;
    }
    // Run-length encoded rows: each code writes within the rows, whatever the bytes say.
    constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
    if (!WithinPixels(width, height))
        return std::nullopt;
    if ((compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4))
        return PictureHeader{PictureFormat::Bmp, static_cast<int>(width), static_cast<int>(height)};
    // Rows as they are or in bit fields: all of them must be in the file, as nothing inflates
    // them. OS/2 2.x headers use 3 for Huffman coding, which is not read.
    if (compression != kRgb && (compression != kBitFields || infoBytes == kOs2InfoBytes))
        return std::nullopt;
    const unsigned long long rowBytes =
        (static_cast<unsigned long long>(width) * bits + 31) / 32 * 4;
    const unsigned long long offset = Little32(&file[10]);
    if (offset + rowBytes * static_cast<unsigned long long>(height) > file.size())
        return std::nullopt;
    return PictureHeader{PictureFormat::Bmp, static_cast<int>(width), static_cast<int>(height)};
}

std::uint32_t Little24(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
}

// The canvas of a VP8X header, or the frame of a lone VP8 or VP8L bitstream.
std::optional<PictureHeader> CheckWebp(std::span<const std::uint8_t> file) {
    constexpr std::size_t kChunk = 12; // after "RIFF", the size and "WEBP"
    if (file.size() < kChunk + 8 + 10)
        return std::nullopt;
    const std::string_view chunk(reinterpret_cast<const char*>(&file[kChunk]), 4);
    const std::uint8_t* data = &file[kChunk + 8];
    long long width = 0, height = 0;
    if (chunk == "VP8X") {
        width = Little24(data + 4) + 1LL;
        height = Little24(data + 7) + 1LL;
    } else if (chunk == "VP8L") {
        if (data[0] != 0x2F)
            return std::nullopt;
        const std::uint32_t bits = Little32(data + 1);
        width = (bits & 0x3FFF) + 1LL;
        height = ((bits >> 14) & 0x3FFF) + 1LL;
    } else if (chunk == "VP8 ") {
        if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A)
            return std::nullopt;
        width = Little16(data + 6) & 0x3FFF;
        height = Little16(data + 8) & 0x3FFF;
    } else {
        return std::nullopt;
    }
    if (!WithinPixels(width, height))
        return std::nullopt;
    return PictureHeader{PictureFormat::Webp, static_cast<int>(width), static_cast<int>(height)};
}

// The measures in the first image file directory, and its tiles' where it is tiled.
std::optional<PictureHeader> CheckTiff(std::span<const std::uint8_t> file) {
    const bool little = file[0] == 'I';
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? Little16(&file[at]) : (file[at] << 8 | file[at + 1]);
    };
    const auto u32 = [&](std::size_t at) {
        return little ? Little32(&file[at]) : Big32(&file[at]);
    };
    if (file.size() < 8)
        return std::nullopt;
    const std::size_t directory = u32(4);
    if (directory > file.size() || file.size() - directory < 2)
        return std::nullopt;
    const std::size_t entries = u16(directory);
    if ((file.size() - directory - 2) / 12 < entries)
        return std::nullopt;
    constexpr std::uint32_t kShort = 3, kLong = 4;
    constexpr std::uint32_t kWidth = 256, kLength = 257, kTileWidth = 322, kTileLength = 323;
    long long width = 0, height = 0, tileWidth = 1, tileLength = 1;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = directory + 2 + 12 * i;
        const std::uint32_t tag = u16(at), type = u16(at + 2);
        if (type != kShort && type != kLong)
            continue;
        const long long value = type == kShort ? u16(at + 8) : u32(at + 8);
        if (tag == kWidth)
            width = value;
        else if (tag == kLength)
            height = value;
        else if (tag == kTileWidth)
            tileWidth = value;
        else if (tag == kTileLength)
            tileLength = value;
    }
    if (!WithinPixels(width, height) || !WithinPixels(tileWidth, tileLength))
        return std::nullopt;
    return PictureHeader{PictureFormat::Tiff, static_cast<int>(width), static_cast<int>(height)};
}

// JPEG, GIF and PSD: the measures as stb_image reads them from the header.
std::optional<PictureHeader> CheckByStb(std::span<const std::uint8_t> file, PictureFormat format) {
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                              &channels) == 0 ||
        !WithinPixels(width, height))
        return std::nullopt;
    return PictureHeader{format, width, height};
}

} // namespace

std::optional<PictureHeader> CheckPicture(std::span<const std::uint8_t> file) {
    if (file.size() > kMaxPictureBytes)
        return std::nullopt;
    const std::optional<PictureFormat> format = PictureFormatOf(file);
    if (!format)
        return std::nullopt;
    switch (*format) {
    case PictureFormat::Png:
        return CheckPng(file);
    case PictureFormat::Bmp:
        return CheckBmp(file);
    case PictureFormat::Webp:
        return CheckWebp(file);
    case PictureFormat::Tiff:
        return CheckTiff(file);
    default:
        return CheckByStb(file, *format);
    }
}

} // namespace pictures
