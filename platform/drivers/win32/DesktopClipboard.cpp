// The system's clipboard: text as CF_UNICODETEXT with CR LF, pictures as CF_DIB, CF_DIBV5 and the
// registered "PNG" format, all rendered at once so that they outlast the program.
#include "platform/drivers/win32/DesktopState.h"

#include <algorithm>
#include <cstring>

namespace win32::desktop {
namespace {

// Another program may hold the clipboard open for a moment.
bool OpenWithin(HWND owner) {
    // Makes up to 20 attempts with a 5 ms pause after each failure, so a clipboard that stays busy
    // holds the calling thread for about 100 ms before false comes back. After true the caller
    // must reach CloseClipboard, or other programs stay locked out.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(owner))
            return true;
        Sleep(5);
    }
    return false;
}

// Copies size bytes into a global block and hands it to the clipboard, which must be open. The
// block has to be GMEM_MOVEABLE, as SetClipboardData demands.
bool Put(UINT format, const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr)
        return false;
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    // On success the system owns the block and it must not be freed here; only a refused block is
    // still ours to free.
    if (SetClipboardData(format, block) == nullptr) {
        GlobalFree(block);
        return false;
    }
    return true;
}

// Puts a CR before each LF that lacks one and leaves existing pairs alone: "a\nb\r\n" becomes
// "a\r\nb\r\n". A lone CR passes through unchanged.
std::u16string WithCrLf(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            out.push_back(u'\r');
        out.push_back(text[i]);
    }
    return out;
}

// The picture's pixels with straight alpha after a header of headerSize bytes (BITMAPINFOHEADER
// or BITMAPV5HEADER), bottom-up as DIBs usually are.
template <typename Header>
std::vector<std::uint8_t> Dib(const Picture& picture, const Header& header) {
    std::vector<std::uint8_t> dib(sizeof header + std::size_t(picture.width) * picture.height * 4);
    std::memcpy(dib.data(), &header, sizeof header);
    std::uint8_t* out = dib.data() + sizeof header;
    // Starts with the last row because both callers give a positive height, which in a DIB means
    // that the bottom row comes first. At 4 bytes a pixel the rows need no padding.
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::uint8_t* row = picture.bits + std::size_t(y) * picture.stride;
        for (int x = 0; x < picture.width; ++x, out += 4) {
            const std::uint8_t* p = row + x * 4;
            const unsigned a = p[3];
            // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives
            // (64 * 255 + 64) / 128 = 128. Alpha 0 would divide by zero and holds no colour, so it
            // yields 0; the clamp catches a channel larger than its alpha.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>(
                    a == 0 ? 0 : std::min(255u, (p[c] * 255u + a / 2) / a));
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return dib;
}

// Offers the same pixels twice: a plain BI_RGB header, whose fourth byte has no declared meaning,
// and a V5 header, whose mask declares it as alpha. The clipboard must be open and already
// emptied.
void PutPicture(const Picture& picture) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = picture.width;
    info.biHeight = picture.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const std::vector<std::uint8_t> dib = Dib(picture, info);
    Put(CF_DIB, dib.data(), dib.size());
    BITMAPV5HEADER v5 = StraightV5Header(picture.width, picture.height);
    v5.bV5CSType = 0x73524742; // LCS_sRGB, 'sRGB'
    v5.bV5Intent = LCS_GM_IMAGES;
    const std::vector<std::uint8_t> dibV5 = Dib(picture, v5);
    Put(CF_DIBV5, dibV5.data(), dibV5.size());
}

// The handle stays the clipboard's property, so the bytes are copied out and the block is unlocked
// but not freed. GlobalSize may exceed what the writer asked for, so readers must tolerate
// trailing bytes.
std::optional<std::vector<std::uint8_t>> Read(UINT format) {
    HANDLE block = GetClipboardData(format);
    const void* data = block != nullptr ? GlobalLock(block) : nullptr;
    if (data == nullptr)
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> out(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

// A BMP file around a packed DIB: the file header names where its pixels start.
std::optional<std::vector<std::uint8_t>> BmpFile(const std::vector<std::uint8_t>& dib) {
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    BITMAPINFOHEADER info;
    std::memcpy(&info, dib.data(), sizeof info);
    // Finds the pixels behind header and palette. A zero biClrUsed means a full palette at 8 bits
    // or fewer: 8 bits give 256 entries, so 40 + 1024 = 1064. A 24-bit DIB without palette has its
    // pixels at 40, hence bfOffBits 14 + 40 = 54.
    std::size_t colours = info.biClrUsed;
    if (colours == 0 && info.biBitCount <= 8)
        colours = std::size_t{1} << info.biBitCount;
    std::size_t offset = info.biSize + colours * 4;
    // With the 40-byte header, BI_BITFIELDS puts three 4-byte masks after it; larger headers such
    // as V5 hold the masks inside biSize.
    if (info.biSize == sizeof(BITMAPINFOHEADER) && info.biCompression == BI_BITFIELDS)
        offset += 12;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(sizeof file + dib.size());
    file.bfOffBits = static_cast<DWORD>(sizeof file + offset);
    std::vector<std::uint8_t> out(sizeof file);
    std::memcpy(out.data(), &file, sizeof file);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

} // namespace

// Describes 32-bit pixels whose bytes lie in memory as blue, green, red, alpha, the order Picture
// uses. The positive height declares bottom-up rows; a caller that needs a colour space sets it
// afterwards, as PutPicture does.
BITMAPV5HEADER StraightV5Header(int width, int height) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    return header;
}

void OnClipboardUpdate(Desktop::State& state) {
    // Our own publishing also changes the clipboard, but leaves the helper window as owner, so it
    // is not reported. The flag drops before the event, so a loss is reported once and a handler
    // that asks OwnsClipboard already gets false.
    if (state.ownClipboard && GetClipboardOwner() != state.helper) {
        state.ownClipboard = false;
        state.events->ClipboardTaken();
    }
}

void Desktop::PublishClipboard(const std::optional<std::u16string>& text,
                               const std::optional<std::vector<std::uint8_t>>& png,
                               const std::optional<Picture>& picture) {
    if (!OpenWithin(m_state->helper))
        return;
    // Besides dropping the old contents, this makes the helper window, for which the clipboard was
    // opened, its owner; OnClipboardUpdate relies on that.
    EmptyClipboard();
    if (text) {
        const std::u16string windowsText = WithCrLf(*text);
        // The size counts the terminating NUL that CF_UNICODETEXT requires: "ab" takes (2 + 1) * 2
        // = 6 bytes.
        Put(CF_UNICODETEXT, windowsText.c_str(), (windowsText.size() + 1) * sizeof(char16_t));
    }
    if (picture)
        PutPicture(*picture);
    if (png)
        Put(m_state->pngFormat, png->data(), png->size());
    m_state->ownClipboard = true;
    CloseClipboard();
}

bool Desktop::OwnsClipboard() {
    // Answers from the flag without asking the system, so a loss shows only once OnClipboardUpdate
    // has run.
    return m_state->ownClipboard;
}

bool Desktop::ForeignHasText() {
    // Needs no open clipboard and therefore doesn't wait for other programs. It does not look at
    // the owner: text we published ourselves counts too.
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

bool Desktop::ForeignHasPicture() {
    return IsClipboardFormatAvailable(m_state->pngFormat) || IsClipboardFormatAvailable(CF_DIB) ||
           IsClipboardFormatAvailable(CF_DIBV5);
}

std::optional<std::u16string> Desktop::ForeignText() {
    if (!OpenWithin(m_state->helper))
        return std::nullopt;
    std::optional<std::u16string> text;
    if (const auto bytes = Read(CF_UNICODETEXT)) {
        const auto* units = reinterpret_cast<const char16_t*>(bytes->data());
        const std::size_t count = bytes->size() / 2;
        std::size_t length = 0;
        // The text ends at the first NUL, not at the end of the block, which may be larger; the
        // bound on count covers a block without any NUL.
        while (length < count && units[length] != 0)
            ++length;
        text.emplace(units, length);
    }
    CloseClipboard();
    return text;
}

// Without an open clipboard it returns before writing *isPng, so the flag means something only
// alongside a returned file.
std::optional<std::vector<std::uint8_t>> Desktop::ForeignPicture(bool* isPng) {
    if (!OpenWithin(m_state->helper))
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> file = Read(m_state->pngFormat);
    *isPng = file.has_value();
    // CF_DIB first: the system makes it from a CF_DIBV5 too, and older readers know it best.
    for (UINT format : {CF_DIB, CF_DIBV5}) {
        if (file)
            break;
        // BmpFile refuses a block shorter than a BITMAPINFOHEADER; file then stays empty and the
        // loop goes on to the next format.
        if (const auto dib = Read(format))
            file = BmpFile(*dib);
    }
    CloseClipboard();
    return file;
}

} // namespace win32::desktop
