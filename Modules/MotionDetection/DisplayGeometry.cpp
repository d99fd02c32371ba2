#include "DisplayGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace display_geometry {
namespace {

// Window and image coordinates are 32-bit; a result beyond that range is pinned to its end
// instead of wrapping (or, from a floating-point value, being undefined).
template <typename T>
int32_t Clamp32(T v) {
    constexpr T lo = static_cast<T>(std::numeric_limits<int32_t>::min());
    constexpr T hi = static_cast<T>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

ImagePlacement PlaceImage(const Edges& item, uint32_t imageWidth, uint32_t imageHeight, bool fitToWindow,
                          int32_t zoomPercent) {
    ImagePlacement p;
    p.left = item.left;
    p.top = item.top;
    const int64_t w = imageWidth;
    const int64_t h = imageHeight;
    if (fitToWindow) {
        const int64_t itemW = int64_t{item.right} - item.left;
        const int64_t itemH = int64_t{item.bottom} - item.top;
        if (w <= itemW && h <= itemH) {
            p.width = static_cast<int32_t>(w);
            p.height = static_cast<int32_t>(h);
            return p;
        }
        p.scaled = true;
        p.fitted = true;
        if (w == 0 || h == 0 || itemW <= 0 || itemH <= 0) {
            p.scale = 0.0f;
            return p;
        }
        const float scale = std::min(static_cast<float>(itemW) / static_cast<float>(w),
                                     static_cast<float>(itemH) / static_cast<float>(h));
        p.scale = scale;
        p.width = static_cast<int32_t>(static_cast<float>(w) * scale);
        p.height = static_cast<int32_t>(static_cast<float>(h) * scale);
        return p;
    }
    if (zoomPercent == 100) {
        p.width = static_cast<int32_t>(w);
        p.height = static_cast<int32_t>(h);
        return p;
    }
    p.scaled = true;
    p.zoomPercent = zoomPercent;
    if (zoomPercent <= 0) {
        p.scale = 0.0f;
        return p;
    }
    p.scale = static_cast<float>(zoomPercent) / 100.0f;
    // w * zoom < 2^32 * 2^31: no overflow for any 32-bit size and zoom.
    p.width = Clamp32(w * zoomPercent / 100);
    p.height = Clamp32(h * zoomPercent / 100);
    return p;
}

Edges RoiFrame(const Edges& item, const ImagePlacement& placement, int32_t offsetX, int32_t offsetY, int32_t width,
               int32_t height, uint32_t imageWidth, uint32_t imageHeight) {
    const float f = placement.scale;
    // The product is formed in single precision (as float * float) and only then truncated; the
    // sum with the item's edge is exact. A float holds every 32-bit int to within its rounding,
    // and the double sum cannot overflow before it is pinned.
    auto at = [f](int32_t origin, int64_t v) {
        const float product = static_cast<float>(v) * f;
        return Clamp32(static_cast<double>(origin) + std::trunc(static_cast<double>(product)));
    };
    if (width != 0 && height != 0) {
        return {at(item.left, offsetX), at(item.top, offsetY), at(item.left, int64_t{offsetX} + width),
                at(item.top, int64_t{offsetY} + height)};
    }
    return {item.left, item.top, at(item.left, imageWidth), at(item.top, imageHeight)};
}

std::optional<Edges> DragInImage(Point start, Point current, const Edges& item, const ImagePlacement& placement) {
    auto toImage = [&placement](int32_t window, int32_t origin) {
        const int64_t offset = int64_t{window} - origin;  // |offset| < 2^32
        if (placement.fitted) {
            return Clamp32(std::trunc(static_cast<long double>(offset) / placement.scale));
        }
        // |offset * 100| < 2^39; integer division truncates toward zero.
        return Clamp32(offset * 100 / placement.zoomPercent);
    };
    const bool drawn = placement.fitted ? placement.scale > 0.0f : placement.zoomPercent > 0;
    if (!drawn) return std::nullopt;
    return Edges{toImage(start.x, item.left), toImage(start.y, item.top), toImage(current.x, item.left),
                 toImage(current.y, item.top)};
}

DragCursor CursorForDrag(Point start, Point current) {
    if (current.x < start.x && current.y < start.y) return DragCursor::FullImage;
    if (current.x > start.x && current.y > start.y) return DragCursor::RoiArrow;
    return DragCursor::Prohibited;
}

DragResult ResolveDrag(const Edges& d) {
    if (d.left > d.right && d.top > d.bottom) return {DragResult::WholeImage, 0, 0, 0, 0};
    if (d.left < d.right && d.top < d.bottom)
        return {DragResult::Roi, d.left, d.top, d.right - d.left, d.bottom - d.top};
    return {};
}

}  // namespace display_geometry
