#pragma once
// Edges: a rectangle given by its four edges, as the drawing formulas of these controls use them.
// `right` and `bottom` are the edges just past the last column and row, so a rectangle's width is
// right - left. QRect's right() and bottom() are the last column and row instead; convert with
// ToQRect/FromQRect and never mix the two.

#include <QRect>

namespace controls {

struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }

    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static Edges FromQRect(const QRect& rect) {
        return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
    }

    friend constexpr bool operator==(const Edges&, const Edges&) = default;
};

}  // namespace controls
