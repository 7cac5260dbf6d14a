// Cost of the QR picture: the encoder alone beside the whole build, and the two cubic scalers.
#include "app/QrImage.h"

#include "platform/core/Bicubic.h"
#include "platform/core/Pixels.h"
#include "toolkit/core/UIString.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace win32;

namespace {

// Lower-case letters that need version 1, 10 and 40 at level L.
std::string TextForVersion(int version) {
    switch (version) {
    case 1:
        return std::string(10, 'a');
    case 10:
        // Above the 230 bytes that version 9 holds at level L, and within the 271 of version 10.
        return std::string(250, 'a');
    default:
        // The most bytes version 40 holds at level L; one more would not fit any version. Every
        // argument other than 1 and 10 ends here.
        return std::string(2953, 'a');
    }
}

// Keeps GDI+ started for a scope. Declared first in a benchmark, it is destroyed last, after the
// other locals.
struct GdiplusRunning {
    GdiplusRunning() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~GdiplusRunning() { Gdiplus::GdiplusShutdown(token); }
    ULONG_PTR token = 0;
};

// The text is made before the loop, so its construction is not timed.
void EncoderAlone(benchmark::State& state) {
    const std::string text = TextForVersion(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QrSymbol symbol = EncodeQrSymbol(text);
        benchmark::DoNotOptimize(symbol.get());
    }
}
BENCHMARK(EncoderAlone)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The steps of MainWnd::BuildQrImage in its order, up to the new 500 x 500 bitmap (the image
// table's replacement of one entry is left out: it costs a map update).
void BuildQrImage(benchmark::State& state) {
    const GdiplusRunning gdiplus;
    // Widening byte by byte is correct only because the text is plain ASCII. It is kept as UTF-16
    // so that each round pays for the conversion to UTF-8 too.
    const std::u16string text = [&] {
        const std::string bytes = TextForVersion(static_cast<int>(state.range(0)));
        return std::u16string(bytes.begin(), bytes.end());
    }();
    for (auto _ : state) {
        QrSymbol symbol = EncodeQrSymbol(DuiLib::Utf16ToUtf8(text));
        const QrGeometry geometry = GeometryForWidth(symbol->width);
        auto pixels = BuildPixelArray(*symbol, geometry);
        auto bmp = BuildBmpFile(pixels->bytes(), geometry);
        const auto decoded = win32::pixels::DecodeBitmap(bmp->bytes());
        const HBITMAP picture = ComposeQrPicture(decoded->bitmap);
        // Bitmap handles are not freed by leaving the scope; without both deletions every round
        // would leave two bitmaps behind.
        DeleteObject(decoded->bitmap);
        benchmark::DoNotOptimize(picture);
        DeleteObject(picture);
    }
}
BENCHMARK(BuildQrImage)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The decoded picture of a version (side 504, 513 or 531) scaled into 480 x 480.
template <class ScaleFn> void ScaleInto480(benchmark::State& state, ScaleFn scale) {
    const QrSymbol symbol = EncodeQrSymbol(TextForVersion(static_cast<int>(state.range(0))));
    const QrGeometry geometry = GeometryForWidth(symbol->width);
    const auto pixels = BuildPixelArray(*symbol, geometry);
    const auto bmp = BuildBmpFile(pixels->bytes(), geometry);
    const auto decoded = win32::pixels::DecodeBitmap(bmp->bytes());
    // Taken from the decoded bitmap's pixels, so that bitmap is deleted only after the last round
    // has read them.
    const gdi::PixelBuffer source = *gdi::BitmapPixels(decoded->bitmap);
    for (auto _ : state) {
        auto scaled = scale(source);
        benchmark::DoNotOptimize(scaled->bits.data());
    }
    DeleteObject(decoded->bitmap);
}

// Shares source, target size and arguments with PixmanCubicScaling, so results for the same
// argument compare directly.
void OurCubicScaling(benchmark::State& state) {
    ScaleInto480(state, [](const gdi::PixelBuffer& source) {
        return gdi::Scale(source, 480, 480, gdi::ScaleFilter::CatmullRom);
    });
}
BENCHMARK(OurCubicScaling)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void PixmanCubicScaling(benchmark::State& state) {
    ScaleInto480(state, [](const gdi::PixelBuffer& source) {
        return gdi::ScaleWithPixman(source, 480, 480);
    });
}
BENCHMARK(PixmanCubicScaling)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// PNG encoding of the composed 500 x 500 picture, as saving and the clipboard do it.
void PngOfThePicture(benchmark::State& state) {
    // Started here and in BuildQrImage, the two that call ComposeQrPicture; the scaling benchmarks
    // run without it.
    const GdiplusRunning gdiplus;
    const QrSymbol symbol = EncodeQrSymbol(TextForVersion(static_cast<int>(state.range(0))));
    const QrGeometry geometry = GeometryForWidth(symbol->width);
    const auto pixels = BuildPixelArray(*symbol, geometry);
    const auto bmp = BuildBmpFile(pixels->bytes(), geometry);
    const auto decoded = win32::pixels::DecodeBitmap(bmp->bytes());
    const HBITMAP picture = ComposeQrPicture(decoded->bitmap);
    // Describes the composed picture's pixels to the encoder. Composing happens once, outside the
    // timed loop, and the picture must outlive the loop.
    const gdi::PixelBuffer view = *gdi::BitmapPixels(picture);
    for (auto _ : state) {
        auto png = win32::pixels::EncodePng({view.bits, view.width, view.height, view.stride});
        benchmark::DoNotOptimize(png->data());
        // Assigned, not added up: the report shows the size of the last PNG, not a total over the
        // rounds. It sits in the loop because png ends with each round.
        state.counters["bytes"] = static_cast<double>(png->size());
    }
    DeleteObject(picture);
    DeleteObject(decoded->bitmap);
}
BENCHMARK(PngOfThePicture)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
