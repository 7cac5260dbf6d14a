// The scroll bar: track, thumb and optional arrow buttons; scrolls its container or stands alone.
#pragma once

#include "toolkit/controls/ControlUI.h"

namespace DuiLib {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    static constexpr int kDefaultThickness = 8;

    std::u16string_view GetClass() const override { return u"CScrollBarUI"; }

    bool IsHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool horizontal);
    // Positions run from 0 to the range; a smaller range pulls the position in quietly.
    int GetScrollRange() const { return m_range; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return m_position; }
    // Clamped to the range; the owner (or the "scroll" notification) hears of a change.
    void SetScrollPos(int position);
    int GetLineSize() const { return m_lineSize; }
    void SetLineSize(int size);
    // The length of the view the bar scrolls: one page step, and what the thumb stands for.
    // 0 takes the track's length.
    int GetPageSize() const { return m_pageSize; }
    void SetPageSize(int size);
    void LineUp() { SetScrollPos(m_position - m_lineSize); }
    void LineDown() { SetScrollPos(m_position + m_lineSize); }
    void PageUp() { SetScrollPos(m_position - PageStep()); }
    void PageDown() { SetScrollPos(m_position + PageStep()); }
    bool IsShowButton1() const { return m_showButton[0]; }
    bool IsShowButton2() const { return m_showButton[1]; }

    CContainerUI* GetOwner() const { return m_owner; }
    void SetOwner(CContainerUI* owner) { m_owner = owner; }
    // Width of a vertical bar, height of a horizontal one: the fixed size, else the default.
    int Thickness() const;

    win32::RECT Button1Rect() const;
    win32::RECT Button2Rect() const;
    win32::RECT TrackRect() const;
    win32::RECT ThumbRect() const;

    void DoEvent(TEventUI& event) override;
    // The attributes this kind reads before its base.
    static std::span<const AttributeRow<CScrollBarUI>> AttributeRows();
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    void PaintStatusImage(RenderTarget& target) override;

private:
    enum Part : int { kButton1, kButton2, kThumb, kTrack, kPartCount, kNoPart = -1 };
    enum PartState : int { kNormal, kHot, kPushed, kDisabled, kStateCount };

    int PageStep() const;
    void Press(win32::POINT point);
    void MouseMoved(win32::POINT point);
    int Along(win32::POINT point) const { return m_horizontal ? point.x : point.y; }
    int PartAt(win32::POINT point) const;
    void PaintPart(RenderTarget& target, int part, const win32::RECT& rect);

    CContainerUI* m_owner = nullptr;
    bool m_horizontal = false;
    int m_range = 100;
    int m_position = 0;
    int m_lineSize = 8;
    int m_pageSize = 0;
    bool m_showButton[2] = {false, false};
    int m_hotPart = kNoPart;
    int m_pushedPart = kNoPart;
    int m_dragOffset = 0; // from the thumb's start to the pointer, while the thumb is dragged
    ImageAttribute m_images[kPartCount][kStateCount];
};

} // namespace DuiLib
