// The whole road from a text to its 500 x 500 picture, shared by the window and the command line.
#include "app/QrImage.h"

#include "platform/core/Pixels.h"
#include "toolkit/core/UIString.h"

#include <algorithm>

using namespace win32;

HBITMAP BuildQrPicture(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    if (Utf16TooLongForQr(text))
        return nullptr;
    return BuildQrPictureFromBytes(DuiLib::Utf16ToUtf8(text));
}

HBITMAP BuildQrPictureFromBytes(std::string_view bytes, const QrStyle& style) {
    QrSymbol symbol = EncodeQrSymbol(bytes, style.level);
    if (!symbol)
        return nullptr;
    // A larger picture than the window's is drawn from modules as large as its own.
    const QrFrame frame = FrameFor(style, symbol->width);
    const QrGeometry geometry =
        GeometryForWidth(symbol->width, std::max(QrFrame{}.side, frame.side));
    std::optional<ByteBuffer> pixels = BuildPixelArray(*symbol, geometry);
    if (!pixels)
        return nullptr;
    std::optional<ByteBuffer> bmp = BuildBmpFile(pixels->bytes(), geometry);
    if (!bmp)
        return nullptr;
    // The intermediate buffers go before the composition needs its memory.
    pixels->Release();
    symbol.reset();
    const std::optional<pixels::DecodedBitmap> decoded = pixels::DecodeBitmap(bmp->bytes());
    bmp->Release();
    if (!decoded)
        return nullptr;
    // The GDI+ objects of the composition are gone when it returns.
    const HBITMAP picture = ComposeQrPicture(decoded->bitmap, frame);
    DeleteObject(decoded->bitmap);
    return picture;
}
