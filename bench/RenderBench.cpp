// The render engine on a typical window frame: background, nine-grid and sprite images, labels
// and a formatted text.
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/ImageDescriptor.h"
#include "toolkit/render/RenderTarget.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace DuiLib;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A made-up 32-bit source image, so that the benchmark reads no picture from disk. It owns its
// pixels, and a view only points into them, so the object must outlive its views.
struct Pixels {
    int width;
    int height;
    std::vector<std::uint32_t> data;

    Pixels(int w, int h) : width(w), height(h), data(static_cast<std::size_t>(w) * h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Every seventh diagonal is half transparent and the rest opaque, so that drawing
                // meets both kinds of pixel.
                const std::uint32_t a = (x + y) % 7 == 0 ? 0x80 : 0xFF;
                // Scaling by alpha keeps each colour channel at or below it, as premultiplied
                // pixels require. At x = 7, y = 0 alpha is 128 and v is 21 * 128 / 255 = 10, which
                // gives red 10, green 123 and blue 3.
                const std::uint32_t v =
                    static_cast<std::uint32_t>((x * 3 + y * 5) & 0xFF) * a / 255;
                data[y * w + x] = (a << 24) | (v << 16) | ((a - v / 2) << 8) | (v / 3);
            }
        }
    }
    ImageView View() const {
        return {reinterpret_cast<const std::uint8_t*>(data.data()), width, height, width * 4, true};
    }
};

void DrawImages(RenderTarget& target, const Pixels& shadow, const Pixels& sprite,
                const Pixels& picture) {
    // The descriptors are static, so they are parsed on the first call only and later frames
    // measure drawing alone.
    static const ImageDescriptor kShadow =
        ParseImageDescriptor(u"file='com/shadow.png' corner='12,12,12,12' hole='true'");
    static const ImageDescriptor kButtons[] = {
        ParseImageDescriptor(u"file='com/sbtn/tbtn.png' source='0,0,35,27' dest='0,0,35,27'"),
        ParseImageDescriptor(u"file='com/sbtn/tbtn.png' source='0,224,35,251' dest='0,0,35,27'"),
        ParseImageDescriptor(u"file='com/sbtn/tbtn.png' source='0,112,35,139' fade='180'"),
    };
    static const ImageDescriptor kPicture = ParseImageDescriptor(u"MainWnd_bkimg.bmp");
    target.DrawImage(shadow.View(), kShadow, {0, 0, kWidth, kHeight});
    // The buttons run leftwards from the right edge: their left sides are at 605, 570 and 535.
    for (int i = 0; i < 3; ++i) {
        target.DrawImage(sprite.View(), kButtons[i],
                         {kWidth - 35 * (i + 1), 0, kWidth - 35 * i, 27});
    }
    // The QR picture, 500 pixels, in its 440-pixel label.
    target.DrawImage(picture.View(), kPicture, {190, 30, 630, 470});
}

void DrawTexts(RenderTarget& target) {
    // Unlike the image descriptors, the fonts are specified anew on each call and so count in the
    // time.
    const FontSpec font = MakeFontSpec(u"微软雅黑", 12, false, false, false);
    const FontSpec bold = MakeFontSpec(u"微软雅黑", 14, true, false, false);
    target.DrawText(u"Vellora 二维码工具", {12, 4, 300, 27}, 0xFF333333, bold,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    const char16_t* const kButtons[] = {u"识别屏幕二维码", u"复制文本", u"复制图片", u"保存图片"};
    // These rectangles, 66 wide and 70 apart, match the button faces that BM_WindowFrame fills;
    // change both together.
    for (int i = 0; i < 4; ++i) {
        target.DrawText(kButtons[i], {20 + i * 70, 400, 86 + i * 70, 430}, 0xFFFFFFFF, font,
                        DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    // An address without spaces, then Chinese text, in a box 260 wide, so that line breaking has
    // to deal with both.
    target.DrawText(u"https://example.com/a/rather/long/address/that/wraps/over/several/lines "
                    u"并且包含中文文字，用来检查换行与省略号的效果。",
                    {20, 60, 280, 380}, 0xFF000000, font,
                    DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_NOPREFIX);
    FormattedTextOptions options;
    options.font = font;
    options.flags = DT_SINGLELINE | DT_VCENTER;
    target.DrawFormattedText(u"<b>提示</b>：访问 <a https://example.com>主页</a> 获取 "
                             u"<c #FF2050>帮助</c>",
                             {20, 440, 620, 470}, options);
}

void BM_WindowFrame(benchmark::State& state) {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    const Pixels shadow(40, 40);
    const Pixels sprite(35, 251);
    const Pixels picture(500, 500);
    for (auto _ : state) {
        RenderTarget target(reinterpret_cast<std::uint8_t*>(frame.data()), kWidth, kHeight,
                            kWidth * 4);
        // The opaque gradient covers the whole frame, so no iteration draws over the pixels of the
        // one before.
        target.FillGradient({0, 0, kWidth, kHeight}, 0xFFF4F6F8, 0xFFDDE3EA);
        DrawImages(target, shadow, sprite, picture);
        // The faces must be filled before DrawTexts runs, since its white captions lie on them and
        // would be painted over otherwise.
        for (int i = 0; i < 4; ++i) {
            target.FillRect({20 + i * 70, 400, 86 + i * 70, 430}, 0xFF2D8CF0);
            target.DrawBorder({20 + i * 70, 400, 86 + i * 70, 430}, {1, 1, 1, 1}, 0xFF1C6FC4, 0,
                              {6, 6});
        }
        DrawTexts(target);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond);

void BM_Texts(benchmark::State& state) {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    RenderTarget target(reinterpret_cast<std::uint8_t*>(frame.data()), kWidth, kHeight, kWidth * 4);
    // Nothing clears the frame here, so the texts land on those of the last iteration and the time
    // holds no background work.
    for (auto _ : state) {
        DrawTexts(target);
    }
}
BENCHMARK(BM_Texts)->Unit(benchmark::kMillisecond);

void BM_Images(benchmark::State& state) {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    RenderTarget target(reinterpret_cast<std::uint8_t*>(frame.data()), kWidth, kHeight, kWidth * 4);
    // The sources are built before the loop, which leaves their pixel arithmetic out of the
    // measured time.
    const Pixels shadow(40, 40);
    const Pixels sprite(35, 251);
    const Pixels picture(500, 500);
    for (auto _ : state) {
        DrawImages(target, shadow, sprite, picture);
    }
}
BENCHMARK(BM_Images)->Unit(benchmark::kMillisecond);

} // namespace
