// Regions as bands of rectangles: rectangles, rounded rectangles, combination and hit tests.
#include "platform/core/GdiObjects.h"

#include <algorithm>
#include <cmath>

namespace win32::gdi {
namespace {

using Spans = std::vector<std::pair<LONG, LONG>>; // [left, right) in one band

// The spans of a region's rectangles that cover the band [top, bottom).
Spans SpansIn(const std::vector<RECT>& rects, LONG top, LONG bottom) {
    // A rectangle counts only if it covers the band's full height. Combine cuts its bands at the
    // top and bottom of every non-empty rectangle, so none of those covers a band partly.
    Spans spans;
    for (const RECT& r : rects)
        if (r.top <= top && r.bottom >= bottom)
            spans.emplace_back(r.left, r.right);
    std::sort(spans.begin(), spans.end());
    // Merge overlapping or touching spans: input rectangles may overlap.
    Spans merged;
    for (const auto& span : spans) {
        // Sorted order makes a look at the last span enough. [0, 5) and [5, 8) join to [0, 8),
        // while the maximum keeps [0, 10) whole when [2, 4) follows.
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

bool Inside(const Spans& spans, LONG x) {
    return std::any_of(spans.begin(), spans.end(),
                       [x](const auto& s) { return s.first <= x && x < s.second; });
}

// Membership can change only at an edge, so testing the left end of each strip decides the whole
// strip. For RGN_DIFF with [0, 10) and [4, 6) the edges are 0, 4, 6, 10 and the result is [0, 4)
// and [6, 10).
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
    std::vector<LONG> edges;
    for (const auto& s : a)
        edges.insert(edges.end(), {s.first, s.second});
    for (const auto& s : b)
        edges.insert(edges.end(), {s.first, s.second});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    Spans result;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const bool inA = Inside(a, edges[i]);
        const bool inB = Inside(b, edges[i]);
        bool in = false;
        switch (mode) {
        case RGN_AND:
            in = inA && inB;
            break;
        case RGN_OR:
            in = inA || inB;
            break;
        case RGN_XOR:
            in = inA != inB;
            break;
        case RGN_DIFF:
            in = inA && !inB;
            break;
        }
        if (!in)
            continue;
        // Joining strips that touch gives equal coverage one single form, which Combine needs when
        // it compares a band with the one before.
        if (!result.empty() && result.back().second == edges[i])
            result.back().second = edges[i + 1];
        else
            result.emplace_back(edges[i], edges[i + 1]);
    }
    return result;
}

// The banded form of a combination of two rectangle lists (any order, overlaps allowed).
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
    // Each top and bottom is a cut, so between two neighbouring cuts the coverage does not vary
    // with y. Empty rectangles add no cuts.
    std::vector<LONG> ys;
    for (const auto* list : {&a, &b})
        for (const RECT& r : *list)
            if (r.left < r.right && r.top < r.bottom)
                ys.insert(ys.end(), {r.top, r.bottom});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> result;
    Spans previous;
    LONG previousBottom = 0;
    std::size_t bandStart = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const Spans spans =
            CombineSpans(SpansIn(a, ys[i], ys[i + 1]), SpansIn(b, ys[i], ys[i + 1]), mode);
        if (spans.empty()) {
            // A gap ends the run, so equal bands above and below it stay separate.
            previous.clear();
            continue;
        }
        // The same spans directly below the last band extend it instead of adding rectangles: 0 to
        // 5 and 5 to 8 become one band from 0 to 8. From bandStart to the end, result holds just
        // that last band.
        if (spans == previous && previousBottom == ys[i]) {
            for (std::size_t k = bandStart; k < result.size(); ++k)
                result[k].bottom = ys[i + 1];
        } else {
            bandStart = result.size();
            for (const auto& s : spans)
                result.push_back(RECT{s.first, ys[i], s.second, ys[i + 1]});
            previous = spans;
        }
        previousBottom = ys[i + 1];
    }
    return result;
}

int RegionType(const std::vector<RECT>& rects) {
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN MakeRegion(std::vector<RECT> rects) {
    return reinterpret_cast<HRGN>(InsertObject(Region{std::move(rects)}));
}

} // namespace

// A union with nothing: the combination sorts, merges and bands the list without changing the area
// it covers.
std::vector<RECT> NormalizeRects(const std::vector<RECT>& rects) {
    return Combine(rects, {}, RGN_OR);
}

std::optional<std::vector<RECT>> RegionRects(HRGN handle) {
    const Region* region = FindRegion(handle);
    if (!region)
        return std::nullopt;
    return region->rects;
}

} // namespace win32::gdi

namespace win32 {

// Corners may come in any order. A rectangle without width or height is dropped by NormalizeRects
// and leaves a valid but empty region.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
    return gdi::MakeRegion(gdi::NormalizeRects({r}));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight) {
    // Like the system's, the shape leaves out the last column and row of the rectangle: callers
    // pass right + 1 and bottom + 1 to cover a whole window.
    const int l = std::min(left, right);
    const int t = std::min(top, bottom);
    const int r = std::max(left, right) - 1;
    const int b = std::max(top, bottom) - 1;
    if (r <= l || b <= t)
        return gdi::MakeRegion({});
    // Limited to the shape's own size, so opposite corners cannot overlap. Below 2 in either
    // direction there is nothing to round and a plain rectangle is made.
    const int ew = std::min(std::abs(ellipseWidth), r - l);
    const int eh = std::min(std::abs(ellipseHeight), b - t);
    if (ew < 2 || eh < 2)
        return gdi::MakeRegion({RECT{l, t, r, b}});
    const double rx = ew / 2.0;
    const double ry = eh / 2.0;
    std::vector<RECT> rows;
    for (int y = t; y < b; ++y) {
        // Distance of the row's centre into a corner ellipse, measured from its centre line.
        const double centre = y + 0.5;
        // Stays 0 for rows between the corners, which gives them no inset.
        double dy = 0;
        if (centre < t + ry)
            dy = t + ry - centre;
        else if (centre > b - ry)
            dy = centre - (b - ry);
        // Half the ellipse's width at this row. With rx and ry 4 the first row has dy 3.5, so dx
        // is about 1.94 and the inset rounds to 2. The maximum keeps the root's argument from
        // going negative.
        const double dx = rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry)));
        const int inset = static_cast<int>(std::lround(rx - dx));
        if (l + inset < r - inset)
            rows.push_back(RECT{l + inset, y, r - inset, y + 1});
    }
    // One rectangle was made per row; this merges neighbouring rows of equal inset into bands.
    return gdi::MakeRegion(gdi::NormalizeRects(rows));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    gdi::Region* target = gdi::FindRegion(dst);
    const gdi::Region* a = gdi::FindRegion(src1);
    // RGN_COPY does not use src2, so a stands in for it and an invalid src2 is no error.
    const gdi::Region* b = mode == RGN_COPY ? a : gdi::FindRegion(src2);
    if (!target || !a || !b || mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // Combine builds a new list before the assignment, so dst may also be one of the sources.
    target->rects = mode == RGN_COPY ? a->rects : gdi::Combine(a->rects, b->rects, mode);
    return gdi::RegionType(target->rects);
}

BOOL PtInRegion(HRGN handle, int x, int y) {
    const gdi::Region* region = gdi::FindRegion(handle);
    if (!region)
        return FALSE;
    return std::any_of(region->rects.begin(), region->rects.end(), [&](const RECT& r) {
        return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    });
}

// An empty region gives an all-zero box and NULLREGION, which differs from the ERROR returned for
// a bad handle or null rect.
int GetRgnBox(HRGN handle, RECT* rect) {
    const gdi::Region* region = gdi::FindRegion(handle);
    if (!region || !rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    *rect = RECT{0, 0, 0, 0};
    if (!region->rects.empty()) {
        *rect = region->rects.front();
        // The bands run from top to bottom, so the first rectangle already has the smallest top.
        // The other three edges can come from any rectangle and have to be searched for.
        for (const RECT& r : region->rects) {
            rect->left = std::min(rect->left, r.left);
            rect->right = std::max(rect->right, r.right);
            rect->bottom = std::max(rect->bottom, r.bottom);
        }
    }
    return gdi::RegionType(region->rects);
}

} // namespace win32
