// The scroll bar: track, thumb and optional arrow buttons; scrolls its container or stands alone.
#include "toolkit/controls/ScrollBarUI.h"

#include "toolkit/controls/ContainerUI.h"
#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/Geometry.h"
#include "toolkit/render/ImageCache.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

namespace {

// Lower bound for the thumb's length in pixels, so that a huge range still leaves something to
// grab. ThumbRect lowers it to the track's length when the track is shorter than this.
constexpr int kMinThumb = 16;
// Lines scrolled per wheel notch: with the default line size of 8, one notch moves a bar without
// an owner by 24.
constexpr int kWheelLines = 3;

// Drawn colours by state (normal, hot, pushed, disabled), used where no image is set.
constexpr DWORD kThumbColours[] = {0xFFC1C1C1, 0xFFA8A8A8, 0xFF787878, 0xFFDADADA};
// Indexed by PartState, like the thumb colours, so the order of the entries must follow that enum.
constexpr DWORD kButtonColours[] = {0xFFDADADA, 0xFFC8C8C8, 0xFFA0A0A0, 0xFFEAEAEA};
constexpr DWORD kTrackColour = 0xFFF0F0F0;

// SetAttribute uses the place in these two arrays as the index into m_images, so their order must
// match Part and PartState; "bk" is the track.
constexpr std::u16string_view kPartNames[] = {u"button1", u"button2", u"thumb", u"bk"};
constexpr std::u16string_view kStateNames[] = {u"normalimage", u"hotimage", u"pushedimage",
                                               u"disabledimage"};

} // namespace

// The parent lays out again because Thickness now reads the other fixed side.
void CScrollBarUI::SetHorizontal(bool horizontal) {
    m_horizontal = horizontal;
    NeedParentUpdate();
    Invalidate();
}

// A negative range counts as 0. Neither the owner nor a listener hears when the position is pulled
// in (80 becomes 50 under a range of 50), so a caller that mirrors the position has to read it
// back.
void CScrollBarUI::SetScrollRange(int range) {
    m_range = std::max(range, 0);
    m_position = std::clamp(m_position, 0, m_range);
    Invalidate();
}

void CScrollBarUI::SetScrollPos(int position) {
    const int clamped = std::clamp(position, 0, m_range);
    // Setting the same position again ends here, which also stops an owner that sets the bar from
    // its own callback from looping.
    if (clamped == m_position)
        return;
    // Stored before anyone is told, so a callee that asks for the position gets the new one. With
    // an owner set, no "scroll" notification goes out.
    m_position = clamped;
    Invalidate();
    if (m_owner != nullptr)
        m_owner->OnScrollBarMoved();
    else if (m_manager != nullptr)
        m_manager->SendNotify(this, u"scroll", static_cast<WPARAM>(m_position));
}

// At least 1, so that a line step can't stand still.
void CScrollBarUI::SetLineSize(int size) {
    m_lineSize = std::max(size, 1);
}

void CScrollBarUI::SetPageSize(int size) {
    m_pageSize = std::max(size, 0);
    Invalidate();
}

// Never less than a line, so a click on the track still moves the position when the page or the
// track is very short.
int CScrollBarUI::PageStep() const {
    const RECT track = TrackRect();
    const int length = m_horizontal ? render::Width(track) : render::Height(track);
    return std::max(m_pageSize > 0 ? m_pageSize : length, m_lineSize);
}

int CScrollBarUI::Thickness() const {
    const int fixed = m_horizontal ? m_fixedHeight : m_fixedWidth;
    return fixed > 0 ? fixed : kDefaultThickness;
}

// The button is a square with the bar's thickness as its side, cut off at the bar's far edge. A
// hidden button is an empty rectangle at the near corner, so TrackRect can start from its edge
// without a special case.
RECT CScrollBarUI::Button1Rect() const {
    if (!m_showButton[0])
        return RECT{m_rect.left, m_rect.top, m_rect.left, m_rect.top};
    const int length = m_horizontal ? render::Height(m_rect) : render::Width(m_rect);
    RECT r = m_rect;
    if (m_horizontal)
        r.right = std::min(m_rect.right, render::Add(m_rect.left, length));
    else
        r.bottom = std::min(m_rect.bottom, render::Add(m_rect.top, length));
    return r;
}

RECT CScrollBarUI::Button2Rect() const {
    if (!m_showButton[1])
        return RECT{m_rect.right, m_rect.bottom, m_rect.right, m_rect.bottom};
    const int length = m_horizontal ? render::Height(m_rect) : render::Width(m_rect);
    RECT r = m_rect;
    if (m_horizontal)
        r.left = std::max(m_rect.left, render::Add(m_rect.right, -length));
    else
        r.top = std::max(m_rect.top, render::Add(m_rect.bottom, -length));
    return r;
}

// In a bar too short for both buttons their squares overlap; the max then gives a track of length
// 0 instead of a negative one. A bar 8 wide and 12 high has buttons at 0 to 8 and 4 to 12, and an
// empty track at 8.
RECT CScrollBarUI::TrackRect() const {
    const RECT first = Button1Rect();
    const RECT second = Button2Rect();
    RECT r = m_rect;
    if (m_horizontal) {
        r.left = first.right;
        r.right = std::max(r.left, second.left);
    } else {
        r.top = first.bottom;
        r.bottom = std::max(r.top, second.top);
    }
    return r;
}

// The thumb takes the share page / (page + range) of the track. A track of 100 with no page size
// and a range of 100 gives a thumb of 50, and position 50 starts it at 25. The products are
// computed in long long, as they can pass the range of int.
RECT CScrollBarUI::ThumbRect() const {
    const RECT track = TrackRect();
    const long long length = m_horizontal ? render::Width(track) : render::Height(track);
    const long long page = m_pageSize > 0 ? m_pageSize : length;
    long long thumb = length;
    if (m_range > 0 && page + m_range > 0)
        thumb = std::clamp<long long>(length * page / (page + m_range),
                                      std::min<long long>(kMinThumb, length), length);
    // The position is spread over the length the thumb leaves free, so position 0 touches the
    // track's start and the full range its end.
    const long long start =
        m_range > 0 ? (length - thumb) * m_position / m_range : 0; // within the track
    RECT r = track;
    if (m_horizontal) {
        r.left = render::Clamped(track.left + start);
        r.right = render::Clamped(r.left + thumb);
    } else {
        r.top = render::Clamped(track.top + start);
        r.bottom = render::Clamped(r.top + thumb);
    }
    return r;
}

// The buttons are tested before the thumb, and what is left of the bar is track. A hidden button's
// empty rectangle contains no point, so it is never hit.
int CScrollBarUI::PartAt(POINT point) const {
    if (!PtInRect(&m_rect, point))
        return kNoPart;
    const RECT first = Button1Rect();
    const RECT second = Button2Rect();
    const RECT thumb = ThumbRect();
    if (PtInRect(&first, point))
        return kButton1;
    if (PtInRect(&second, point))
        return kButton2;
    if (PtInRect(&thumb, point))
        return kThumb;
    return kTrack;
}

// The paint manager holds the mouse capture until the button comes up.
void CScrollBarUI::Press(POINT point) {
    // Kept until ButtonUp; while it is set, MouseMoved either drags the thumb or leaves the hot
    // part alone.
    m_pushedPart = PartAt(point);
    // Measured before any step moves it. A press on the thumb keeps the distance from its start,
    // so the grabbed spot stays under the pointer: pressed at 40 with the thumb at 25, the offset
    // is 15.
    const RECT thumb = ThumbRect();
    if (m_pushedPart == kButton1)
        LineUp();
    else if (m_pushedPart == kButton2)
        LineDown();
    else if (m_pushedPart == kThumb)
        m_dragOffset = Along(point) - (m_horizontal ? thumb.left : thumb.top);
    else if (m_pushedPart == kTrack && Along(point) < (m_horizontal ? thumb.left : thumb.top))
        PageUp();
    else if (m_pushedPart == kTrack)
        PageDown();
    Invalidate();
}

// A dragged thumb takes the position under the mouse; otherwise the part under it is hot.
void CScrollBarUI::MouseMoved(POINT point) {
    if (m_pushedPart == kThumb) {
        const RECT track = TrackRect();
        const RECT thumb = ThumbRect();
        const long long free = m_horizontal ? render::Width(track) - render::Width(thumb)
                                            : render::Height(track) - render::Height(thumb);
        const long long start = static_cast<long long>(Along(point)) - m_dragOffset -
                                (m_horizontal ? track.left : track.top);
        // The inverse of ThumbRect, rounded to the nearest position by adding half of the divisor:
        // with 50 pixels free and a range of 100, a start of 10 gives (1000 + 25) / 50 = 20. A
        // thumb that fills the track leaves 0 free and can't be dragged. SetScrollPos limits a
        // pointer beyond either end.
        if (free > 0)
            SetScrollPos(render::Clamped((start * m_range + free / 2) / free));
    } else if (m_pushedPart == kNoPart) {
        const int over = PartAt(point);
        if (over != m_hotPart) {
            m_hotPart = over;
            Invalidate();
        }
    }
}

void CScrollBarUI::DoEvent(TEventUI& event) {
    switch (event.type) {
    case UiEvent::ButtonDown:
    // The second press of a quick pair arrives as a double click; handled as a press, it makes
    // fast clicking on a button step each time.
    case UiEvent::DoubleClick:
        if (m_enabled)
            Press(event.mouse);
        return;
    case UiEvent::MouseMove:
        MouseMoved(event.mouse);
        return;
    case UiEvent::ButtonUp:
        m_pushedPart = kNoPart;
        // Looked up afresh, because the hot part isn't followed while a part is pushed.
        m_hotPart = PartAt(event.mouse);
        Invalidate();
        return;
    case UiEvent::MouseLeave:
        // The pushed part stays, so a drag goes on when the pointer strays off the bar.
        m_hotPart = kNoPart;
        CControlUI::DoEvent(event);
        return;
    case UiEvent::ScrollWheel:
        // A container's bar leaves the wheel to the container, which scrolls by its bars.
        if (m_owner != nullptr) {
            CControlUI::DoEvent(event);
            return;
        }
        // A positive delta lowers the position. Dividing last keeps partial notches: a delta of 60
        // with line size 8 moves 12.
        SetScrollPos(m_position -
                     GET_WHEEL_DELTA_WPARAM(event.wParam) * kWheelLines * m_lineSize / WHEEL_DELTA);
        return;
    default:
        CControlUI::DoEvent(event);
        return;
    }
}

void CScrollBarUI::PaintPart(RenderTarget& target, int part, const RECT& rect) {
    if (IsRectEmpty(&rect))
        return;
    // Disabled wins over pushed, and pushed over hot.
    const int state = !m_enabled             ? kDisabled
                      : m_pushedPart == part ? kPushed
                      : m_hotPart == part    ? kHot
                                             : kNormal;
    // The state's image, else the normal image, else the drawn look.
    for (const int s : {state, static_cast<int>(kNormal)}) {
        const ImageAttribute& image = m_images[part][s];
        if (image.IsEmpty() || m_manager == nullptr)
            continue;
        // A null result moves on to the next choice, so an image that can't be had ends in the
        // drawn colours.
        if (const CachedImage* cached = m_manager->GetImageFor(image.descriptor)) {
            target.DrawImage(ViewOf(*cached), image.descriptor, rect);
            return;
        }
    }
    // The track has one colour for every state.
    if (part == kTrack)
        target.FillRect(rect, kTrackColour);
    else if (part == kThumb)
        target.FillRect(rect, kThumbColours[state]);
    else
        target.FillRect(rect, kButtonColours[state]);
}

void CScrollBarUI::PaintStatusImage(RenderTarget& target) {
    // Painted first and over the whole bar, not just TrackRect, so the buttons and the thumb lie
    // on top of it.
    PaintPart(target, kTrack, m_rect);
    PaintPart(target, kButton1, Button1Rect());
    PaintPart(target, kButton2, Button2Rect());
    // With nothing to scroll the bar is only its track, as a bar that is always shown stands.
    if (m_range > 0)
        PaintPart(target, kThumb, ThumbRect());
}

// An image name is a part name followed directly by a state name: "thumbhotimage" fills
// m_images[kThumb][kHot]. Other names go to the attribute rows and then to the base class.
void CScrollBarUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    for (int part = 0; part < kPartCount; ++part) {
        if (!name.starts_with(kPartNames[part]))
            continue;
        for (int state = 0; state < kStateCount; ++state) {
            if (name.substr(kPartNames[part].size()) == kStateNames[state]) {
                SetImage(m_images[part][state], value, DescriptorForm::kFirst);
                return;
            }
        }
    }
    if (!ApplyAttribute(AttributeRows(), *this, name, value))
        CControlUI::SetAttribute(name, value);
}

std::span<const AttributeRow<CScrollBarUI>> CScrollBarUI::AttributeRows() {
    using S = CScrollBarUI;
    using V = std::u16string_view;
    // Static, because the returned span points into the table.
    static constexpr AttributeRow<S> kRows[] = {
        {u"hor", [](S& s, V v) { s.SetHorizontal(ParseBool(v)); }},
        {u"range", [](S& s, V v) { s.SetScrollRange(ParseInt(v).value); }},
        // Markup sets where the bar starts; nobody is told of it.
        {u"value",
         [](S& s, V v) {
             // Clamped to the range known at this moment, so "range" has to come before "value": a
             // value of 150 read under the default range of 100 becomes 100, even if a range of
             // 200 follows.
             s.m_position = std::clamp(ParseInt(v).value, 0, s.m_range);
             s.Invalidate();
         }},
        {u"linesize", [](S& s, V v) { s.SetLineSize(ParseInt(v).value); }},
        {u"pagesize", [](S& s, V v) { s.SetPageSize(ParseInt(v).value); }},
        {u"showbutton1",
         [](S& s, V v) {
             // A repaint is enough, since the track and the thumb are worked out from this flag
             // whenever they are needed.
             s.m_showButton[0] = ParseBool(v);
             s.Invalidate();
         }},
        {u"showbutton2",
         [](S& s, V v) {
             s.m_showButton[1] = ParseBool(v);
             s.Invalidate();
         }},
    };
    return kRows;
}

} // namespace DuiLib
