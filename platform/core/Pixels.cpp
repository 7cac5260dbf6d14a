// Decoding with stb_image (24-bit BMP files straight), PNG encoding with libpng, BMP files of our
// own.
#include "platform/core/Pixels.h"

#include "platform/core/BmpReader.h"
#include "platform/core/GdiObjects.h"
#include "platform/pictures/PictureLimits.h"

#include <png.h>
#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace win32::pixels {
namespace {

// Turns picture files into 32-bit B, G, R, A pixels and back into PNG or BMP bytes, with small
// helpers for icon files and UTF-16 text. Decoding checks the file's limits first, then copies
// 24-bit BMP files straight and sends the rest through stb_image, whose R, G, B, A output is
// reordered, masked and premultiplied in one walk. DecodeImage fills a vector and DecodeBitmap a
// DIB section, by the same two routes. Encoding takes premultiplied rows, divides the alpha out
// again or lays them on white, and writes into a growing or presized vector. The functions share
// no state between calls.
struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// Both encoders call this before touching a pixel. The stride has to cover a full row of 4-byte
// pixels, so a negative stride, as for rows stored bottom-up, is refused too.
bool Valid(const PixelView& pixels) {
    return pixels.bits != nullptr && pixels.width > 0 && pixels.height > 0 &&
           pixels.stride >= pixels.width * 4;
}

// Decoded R, G, B, A into B, G, R, A at out; returns whether some pixel is not opaque.
bool ConvertPixels(const stbi_uc* in, std::size_t count, Alpha alpha, DWORD mask,
                   std::uint8_t* out) {
    // Opaque pictures that the mask cannot touch (most of them) only swap red and blue.
    bool opaque = true;
    // The scan stops at the first pixel that is not opaque, so a picture with alpha usually pays
    // little for it before the slower loop.
    for (std::size_t i = 0; i < count && opaque; ++i)
        opaque = in[i * 4 + 3] == 255;
    // An opaque pixel has 0xFF in its top byte, so a mask with another top byte cannot equal it.
    if (opaque && (mask >> 24) != 0xFF) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t pixel;
            std::memcpy(&pixel, in + i * 4, 4);
            // Read as a little-endian number the bytes R, G, B, A are 0xAABBGGRR. Green and alpha
            // stay, the outer colour bytes change places: bytes 10 20 30 FF (hex) read as
            // 0xFF302010, become 0xFF102030 and are stored as 30 20 10 FF.
            pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
            std::memcpy(out + i * 4, &pixel, 4);
        }
        return false;
    }
    bool hasAlpha = false;
    for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
        // The mask is a straight colour, so the comparison value is built from the decoded bytes
        // before any premultiplying.
        const DWORD argb =
            (DWORD{in[3]} << 24) | (DWORD{in[0]} << 16) | (DWORD{in[1]} << 8) | in[2];
        // A masked pixel gets alpha 0. The premultiplied branch then turns its colour to 0 as
        // well, while the straight branch keeps the colour.
        const unsigned a = argb == mask ? 0 : in[3];
        // Premultiplying by 255 changes nothing, so opaque pixels take the plain copy. With alpha
        // 128 a red of 200 becomes (200 * 128 + 127) / 255 = 100.
        if (alpha == Alpha::Premultiplied && a != 255) {
            out[0] = Premultiply(in[2], a);
            out[1] = Premultiply(in[1], a);
            out[2] = Premultiply(in[0], a);
        } else {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        out[3] = static_cast<std::uint8_t>(a);
        hasAlpha = hasAlpha || a < 255;
    }
    return hasAlpha;
}

// Opaque B, G, R, A pixels equal to the mask become transparent; returns whether one did.
bool MaskOpaquePixels(std::uint8_t* bgra, std::size_t count, Alpha alpha, DWORD mask) {
    if ((mask >> 24) != 0xFF)
        return false;
    // Transparent: colour kept when straight, none when premultiplied.
    const std::uint32_t cleared = alpha == Alpha::Straight ? mask & 0x00FFFFFFu : 0;
    bool masked = false;
    for (std::size_t i = 0; i < count; ++i, bgra += 4) {
        std::uint32_t pixel;
        std::memcpy(&pixel, bgra, 4);
        // B, G, R, A bytes read as a little-endian number are 0xAARRGGBB, the layout of the mask,
        // so one comparison covers all four channels.
        if (pixel == mask) {
            std::memcpy(bgra, &cleared, 4);
            masked = true;
        }
    }
    return masked;
}

// Owns stb_image's buffer of 4-byte pixels and frees it with the library's own function. Count
// widens before multiplying, so the product is not formed in int.
struct Decoded {
    std::unique_ptr<stbi_uc, StbFree> rgba;
    int width = 0;
    int height = 0;
    std::size_t Count() const { return static_cast<std::size_t>(width) * height; }
};

std::optional<Decoded> Decode(std::span<const std::uint8_t> file) {
    // stb_image takes the length as an int, so a longer file is turned away before the cast below
    // could cut it.
    if (file.empty() || file.size() > INT_MAX)
        return std::nullopt;
    Decoded decoded;
    int channels = 0;
    // The last argument asks for four channels whatever the file holds, which ConvertPixels relies
    // on; the file's own channel count is received but not used.
    decoded.rgba.reset(stbi_load_from_memory(file.data(), static_cast<int>(file.size()),
                                             &decoded.width, &decoded.height, &channels, 4));
    if (!decoded.rgba)
        return std::nullopt;
    return decoded;
}

// A premultiplied channel laid over white.
std::uint8_t OnWhite(unsigned colour, unsigned alpha) {
    // White shows through by 255 - alpha: a premultiplied 100 at alpha 128 gives 100 + 255 - 128 =
    // 227. The cap at 255 matters for a channel above its alpha, which would otherwise wrap in the
    // byte.
    return static_cast<std::uint8_t>(std::min(255u, colour + 255 - alpha));
}

// What a PNG needs to hold of a picture: grey levels, colours, or colours and alpha.
enum class PngForm { Grey, Colour, ColourAndAlpha };

// One pixel that is not opaque settles the answer at once. Grey has to hold for the whole picture,
// so the flag is gathered over all rows and decides between the two opaque forms at the end.
PngForm FormOf(const PixelView& pixels) {
    bool grey = true;
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* p = pixels.bits + static_cast<std::ptrdiff_t>(y) * pixels.stride;
        for (int x = 0; x < pixels.width; ++x, p += 4) {
            if (p[3] != 255)
                return PngForm::ColourAndAlpha;
            grey = grey && p[0] == p[1] && p[1] == p[2];
        }
    }
    return grey ? PngForm::Grey : PngForm::Colour;
}

// Indexed by the value of PngForm, so the order here has to follow the order of that enum.
constexpr int kPngColourType[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB,
                                  PNG_COLOR_TYPE_RGB_ALPHA};

// One row as the PNG takes it: grey levels, or straight B, G, R, A.
void PngRow(const std::uint8_t* row, int width, PngForm form, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, row += 4) {
        if (form == PngForm::Grey) {
            // FormOf found blue, green and red equal in every pixel, so the first byte stands for
            // all three. The output is one byte per pixel here and four in the other form.
            out[x] = row[0];
            continue;
        }
        const unsigned a = row[3];
        for (int c = 0; c < 3; ++c)
            out[x * 4 + c] = Unpremultiply(row[c], a);
        out[x * 4 + 3] = static_cast<std::uint8_t>(a);
    }
}

// Write callback of libpng: the pointer given to png_set_write_fn comes back through
// png_get_io_ptr and is the vector that EncodePng returns.
void AppendPngBytes(png_structp png, png_bytep bytes, png_size_t length) {
    auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    file->insert(file->end(), bytes, bytes + length);
}

// Writes the low bytes first and moves the caller's pointer past them, so successive calls lay
// fields end to end. The value 0x4D42 in 2 bytes gives 42 4D, the letters BM.
void PutLe(std::uint8_t*& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        *out++ = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::optional<NewBitmap> CreateBitmap(int width, int height, bool zeroed) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB section top-down, so bits points at the top row and rows
    // follow in the order the decoders write them.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = gdi::MakeDibSection(&info, DIB_RGB_COLORS, &bits, nullptr, zeroed);
    if (bitmap == nullptr)
        return std::nullopt;
    return NewBitmap{bitmap, static_cast<std::uint8_t*>(bits)};
}

std::optional<PixelBits> DibSectionBits(HBITMAP bitmap) {
    // GetObjectW fills a whole DIBSECTION just for DIB sections and returns a smaller size for
    // other bitmaps, so the size comparison tells them apart. A positive biHeight means bottom-up
    // rows, which PixelBits cannot describe.
    DIBSECTION dib{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib ||
        dib.dsBm.bmBits == nullptr || dib.dsBm.bmBitsPixel != 32 || dib.dsBmih.biHeight > 0)
        return std::nullopt;
    return PixelBits{static_cast<std::uint8_t*>(dib.dsBm.bmBits), dib.dsBm.bmWidth,
                     dib.dsBm.bmHeight, dib.dsBm.bmWidthBytes};
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> file, Alpha alpha, DWORD mask) {
    // The header is checked before any pixel is allocated: a few bytes can promise gigabytes.
    if (!pictures::CheckPicture(file))
        return std::nullopt;
    if (const std::optional<Bmp24Layout> bmp = ReadBmp24Layout(file)) {
        Image image{
            bmp->width, bmp->height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(bmp->width) * bmp->height * 4)};
        CopyBmp24Pixels(file, *bmp, image.bgra.data());
        // On this route transparency can come from the mask alone, so whether a pixel was masked
        // is the answer for hasAlpha.
        image.hasAlpha = MaskOpaquePixels(image.bgra.data(), image.bgra.size() / 4, alpha, mask);
        return image;
    }
    const std::optional<Decoded> decoded = Decode(file);
    if (!decoded)
        return std::nullopt;
    Image image{decoded->width, decoded->height, std::vector<std::uint8_t>(decoded->Count() * 4)};
    image.hasAlpha =
        ConvertPixels(decoded->rgba.get(), decoded->Count(), alpha, mask, image.bgra.data());
    return image;
}

std::optional<DecodedBitmap> DecodeBitmap(std::span<const std::uint8_t> file, DWORD mask) {
    if (!pictures::CheckPicture(file))
        return std::nullopt;
    if (const std::optional<Bmp24Layout> bmp = ReadBmp24Layout(file)) {
        // The pixels are left unset because the copy that follows fills them. The caller owns the
        // bitmap once it is returned.
        const std::optional<NewBitmap> made = CreateBitmap(bmp->width, bmp->height, false);
        if (!made)
            return std::nullopt;
        CopyBmp24Pixels(file, *bmp, made->bits);
        const bool hasAlpha =
            MaskOpaquePixels(made->bits, static_cast<std::size_t>(bmp->width) * bmp->height,
                             Alpha::Premultiplied, mask);
        return DecodedBitmap{made->bitmap, bmp->width, bmp->height, hasAlpha};
    }
    const std::optional<Decoded> decoded = Decode(file);
    if (!decoded)
        return std::nullopt;
    // Made after decoding has succeeded, so a file that cannot be decoded leaves no bitmap behind.
    // ConvertPixels writes all four bytes of each pixel, which makes unset memory acceptable.
    const std::optional<NewBitmap> made = CreateBitmap(decoded->width, decoded->height, false);
    if (!made)
        return std::nullopt;
    const bool hasAlpha = ConvertPixels(decoded->rgba.get(), decoded->Count(), Alpha::Premultiplied,
                                        mask, made->bits);
    return DecodedBitmap{made->bitmap, decoded->width, decoded->height, hasAlpha};
}

std::optional<std::vector<std::uint8_t>> EncodePng(const PixelView& pixels) {
    if (!Valid(pixels))
        return std::nullopt;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Reached with png null or without its info structure; libpng accepts a null pointer here.
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    // Both vectors exist before setjmp, so a jump back does not skip over their construction and
    // the early return still destroys them.
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> straight;
    // libpng reports its errors by a long jump back here; nothing above holds what it frees.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &file, AppendPngBytes, nullptr);
    const PngForm form = FormOf(pixels);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width),
                 static_cast<png_uint_32>(pixels.height), 8, kPngColourType[static_cast<int>(form)],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One pass, no filtering, deflate by runs of one byte only: pictures of flat areas
    // compress well anyway, at a third less time than the fastest general level.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    // The rows are B, G, R while PNG stores R, G, B; libpng swaps them as it writes. With the
    // filler setting below it also drops the fourth byte of opaque colour rows.
    png_set_bgr(png);
    if (form == PngForm::Colour) // opaque colours are straight already: rows go in as they are
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    else
        straight.resize(static_cast<std::size_t>(pixels.width) * (form == PngForm::Grey ? 1 : 4));
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* row = pixels.bits + static_cast<std::ptrdiff_t>(y) * pixels.stride;
        if (form != PngForm::Colour) {
            PngRow(row, pixels.width, form, straight.data());
            row = straight.data();
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

std::vector<std::uint8_t> EncodeBmp(const PixelView& pixels, BmpForm form) {
    if (!Valid(pixels))
        return {};
    struct FormInfo {
        int bytesPerPixel;
        std::uint32_t pixelsPerMetre;
    };
    const FormInfo info = form == BmpForm::OnWhite24 ? FormInfo{3, 2835} : FormInfo{4, 0};
    constexpr std::uint32_t kHeaderBytes = 14 + 40;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, and (15 + 3) & ~3
    // gives 16. Rows of 4-byte pixels come out unchanged. The vector starts zeroed, so the padding
    // is 0.
    const std::uint32_t rowBytes =
        (static_cast<std::uint32_t>(pixels.width) * info.bytesPerPixel + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(pixels.height);
    std::vector<std::uint8_t> file(kHeaderBytes + imageBytes);
    std::uint8_t* out = file.data();
    // BITMAPFILEHEADER, then BITMAPINFOHEADER with BI_RGB.
    for (const auto& [value, bytes] : std::initializer_list<std::pair<std::uint32_t, int>>{
             {0x4D42, 2},
             {kHeaderBytes + imageBytes, 4},
             {0, 4},
             {kHeaderBytes, 4},
             {40, 4},
             {static_cast<std::uint32_t>(pixels.width), 4},
             {static_cast<std::uint32_t>(pixels.height), 4},
             {1, 2},
             {static_cast<std::uint32_t>(info.bytesPerPixel * 8), 2},
             {0, 4},
             {form == BmpForm::OnWhite24 ? imageBytes : 0, 4},
             {info.pixelsPerMetre, 4},
             {info.pixelsPerMetre, 4},
             {0, 4},
             {0, 4}})
        PutLe(out, value, bytes);
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* in = pixels.bits + static_cast<std::ptrdiff_t>(y) * pixels.stride;
        // The positive height in the header means bottom-up rows, so the top row goes last: of 3
        // rows, y = 0 lands in file row 2.
        std::uint8_t* row = file.data() + kHeaderBytes + (pixels.height - 1 - y) * rowBytes;
        for (int x = 0; x < pixels.width; ++x, in += 4, row += info.bytesPerPixel) {
            const unsigned a = in[3];
            for (int c = 0; c < 3; ++c)
                row[c] = form == BmpForm::OnWhite24 ? OnWhite(in[c], a) : Unpremultiply(in[c], a);
            if (form == BmpForm::StraightAlpha32)
                row[3] = static_cast<std::uint8_t>(a);
        }
    }
    return file;
}

// The low byte of each unit goes first, whatever the machine's byte order: 0x20AC becomes AC 20.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// The result is a view into the given bytes, so it is valid as long as they are. Entries that hold
// something other than a PNG are passed over.
std::span<const std::uint8_t> IconImage(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPng, 4) == 0)
        return bytes;
    // ICONDIR: reserved 0, type 1, count; then 16-byte entries with size and offset at 8 and 12.
    if (bytes.size() < 6 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || bytes[3] != 0)
        return {};
    const std::size_t count = bytes[4] | (bytes[5] << 8);
    // The count comes from the file, so the loop also ends where a whole 16-byte entry no longer
    // fits.
    for (std::size_t i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
        const std::uint8_t* entry = bytes.data() + 6 + 16 * i;
        const std::size_t size = entry[8] | (entry[9] << 8) | (entry[10] << 16) |
                                 (static_cast<std::size_t>(entry[11]) << 24);
        const std::size_t offset = entry[12] | (entry[13] << 8) | (entry[14] << 16) |
                                   (static_cast<std::size_t>(entry[15]) << 24);
        // The offset is tested first, so the subtraction cannot wrap; comparing size with what
        // remains avoids a sum that could overflow. At least 4 bytes are needed for the signature.
        if (offset < bytes.size() && size <= bytes.size() - offset && size >= 4 &&
            std::memcmp(bytes.data() + offset, kPng, 4) == 0)
            return bytes.subspan(offset, size);
    }
    return {};
}

std::u16string Utf16Text(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    // Testing i + 1 keeps the second byte of a pair inside the span and makes empty input give
    // empty text.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

} // namespace win32::pixels
