// Uncompressed 24-bit BMP files: headers checked, rows widened to 32 bits four pixels at a time.
#include "platform/core/BmpReader.h"

#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace win32::pixels {
namespace {

// Checks the headers of a BMP file against the bytes really present, then copies its rows into
// 32-bit pixels in top-down order. ReadBmp24Layout has to succeed first, because CopyBmp24Pixels
// relies on its layout and checks no bounds itself. The routine that widens a row is chosen once
// by processor feature, and the shuffling one leaves the end of each row to the word one.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kUncompressed = 0; // BI_RGB
constexpr int kLargestSide = 1 << 24;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Reads a little-endian number from its last byte down, so bytes 18 00 give 0x0018. The caller
// must know that the bytes exist.
std::uint32_t Le(std::span<const std::uint8_t> file, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | file[at + i];
    return value;
}

std::uint32_t Load32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void Store32(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, 4);
}

// Three words hold four B, G, R pixels; each becomes one B, G, R, A word.
void WidenRowWords(const std::uint8_t* in, int width, std::uint8_t* out) {
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 12, out += 16) {
        const std::uint32_t a = Load32(in), b = Load32(in + 4), c = Load32(in + 8);
        Store32(out, a | kOpaque);
        // The second pixel has its blue in the top byte of a and its green and red in the low half
        // of b. Shifting b also brings the next pixel's blue into the alpha byte, where kOpaque
        // covers it.
        Store32(out + 4, a >> 24 | b << 8 | kOpaque);
        Store32(out + 8, b >> 16 | c << 16 | kOpaque);
        Store32(out + 12, c >> 8 | kOpaque);
    }
    for (; x < width; ++x, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 0xFF;
    }
}

#if defined(__x86_64__)
// One byte shuffle spreads four pixels over 16 bytes, about four times the words' speed.
__attribute__((target("ssse3"))) void WidenRowShuffled(const std::uint8_t* in, int width,
                                                       std::uint8_t* out) {
    // An index of -1 makes the shuffle write a zero byte, which leaves alpha free for the OR
    // below.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
    int x = 0;
    // Each load takes 16 bytes for 12: it stops while two more pixels remain in the row.
    for (; x + 6 <= width; x += 4, in += 12, out += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_or_si128(_mm_shuffle_epi8(pixels, spread), alpha));
    }
    // At most five pixels are left: a width of 9 takes one load and leaves 5.
    WidenRowWords(in, width - x, out);
}
#endif

using WidenRowFn = void (*)(const std::uint8_t*, int, std::uint8_t*);

// Asked of the processor itself: the compiler's own check would run a constructor at start-up.
WidenRowFn ChooseWidenRow() {
#if defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0)
        return WidenRowShuffled;
#endif
    return WidenRowWords;
}

} // namespace

std::optional<Bmp24Layout> ReadBmp24Layout(std::span<const std::uint8_t> file) {
    const std::size_t info = kFileHeaderBytes;
    if (file.size() < info + kInfoHeaderBytes || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const std::uint32_t offset = Le(file, 10, 4);
    const std::uint32_t infoBytes = Le(file, info, 4);
    const auto width = static_cast<std::int32_t>(Le(file, info + 4, 4));
    const auto height = static_cast<std::int32_t>(Le(file, info + 8, 4));
    if (infoBytes < kInfoHeaderBytes || Le(file, info + 12, 2) != 1 ||
        Le(file, info + 14, 2) != 24 || Le(file, info + 16, 4) != kUncompressed)
        return std::nullopt;
    // INT_MIN is ruled out before the negation, which would overflow for it.
    if (width <= 0 || width > kLargestSide || height == 0 || height == INT_MIN ||
        (height < 0 ? -height : height) > kLargestSide)
        return std::nullopt;
    // A negative height means that the top row comes first. The stride rounds up to four: 5 pixels
    // take 15 bytes, and (15 + 3) & ~3 gives 16.
    Bmp24Layout layout{width, height < 0 ? -height : height, height < 0, offset,
                       (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}};
    // The offset is compared with the size before the subtraction, which would otherwise wrap.
    // Dividing by the stride avoids an overflowing product, and the last row must have its padding
    // too.
    if (offset < info + infoBytes || offset > file.size() ||
        (file.size() - offset) / layout.stride < static_cast<std::size_t>(layout.height))
        return std::nullopt;
    return layout;
}

void CopyBmp24Pixels(std::span<const std::uint8_t> file, const Bmp24Layout& layout,
                     std::uint8_t* out) {
    static const WidenRowFn widenRow = ChooseWidenRow();
    const std::size_t outStride = static_cast<std::size_t>(layout.width) * 4;
    for (int y = 0; y < layout.height; ++y) {
        // Bottom-up files are read backwards: with a height of 3, output row 0 comes from file row
        // 2.
        const int row = layout.topDown ? y : layout.height - 1 - y;
        widenRow(file.data() + layout.offset + static_cast<std::size_t>(row) * layout.stride,
                 layout.width, out + static_cast<std::size_t>(y) * outStride);
    }
}

} // namespace win32::pixels
