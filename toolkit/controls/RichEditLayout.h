// The laid-out text of a rich-edit field: wrapping, caret places, hit testing and drawing.
#pragma once

#include "toolkit/render/Font.h"

#include "platform/win32.h"

#include <memory>
#include <string_view>
#include <vector>

struct _cairo;
struct _PangoLayout;

namespace DuiLib {

enum class TextAlign { kLeft, kCenter, kRight };

struct RichEditLayoutOptions {
    FontSpec font;
    int width = 0; // wrap width in pixels
    bool wrap = true;
    bool password = false;
    TextAlign align = TextAlign::kLeft;
};

// Positions are UTF-16 units of the field's text, where a line break is one CR.
class RichEditLayout {
public:
    RichEditLayout();
    ~RichEditLayout();
    RichEditLayout(const RichEditLayout&) = delete;
    RichEditLayout& operator=(const RichEditLayout&) = delete;

    void Build(std::u16string_view text, const RichEditLayoutOptions& options);

    int Width() const;
    int Height() const;
    int LineHeight() const;

    struct Place {
        int x;
        int y;
        int height;
    };
    // Where the caret stands before the unit at, in layout pixels.
    Place CaretPlace(std::size_t at) const;
    // The position nearest to a point in layout pixels.
    std::size_t PositionAt(int x, int y) const;
    // The start and end of the displayed line that holds at.
    std::size_t LineStart(std::size_t at) const;
    std::size_t LineEnd(std::size_t at) const;

    // Draws at (x, y) of cr in colour, with [selStart, selEnd) on the selection colours.
    void Draw(_cairo* cr, int x, int y, win32::DWORD colour, std::size_t selStart,
              std::size_t selEnd, win32::DWORD selectionBack, win32::DWORD selectionText) const;

private:
    int ByteOf(std::size_t at) const;
    std::size_t PositionOf(int byte) const;

    std::unique_ptr<_PangoLayout, void (*)(void*)> m_layout;
    std::vector<int> m_bytes; // byte offset of each unit's character, one more for the end
};

} // namespace DuiLib
