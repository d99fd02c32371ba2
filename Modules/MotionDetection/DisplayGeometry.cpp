#include "DisplayGeometry.h"

#include <algorithm>
#include <cmath>

namespace display_geometry {

ImagePlacement PlaceImage(const Edges& item, uint32_t imageWidth, uint32_t imageHeight, bool fitToWindow,
                          int32_t zoomPercent) {
    ImagePlacement p;
    p.left = item.left;
    p.top = item.top;
    const int64_t w = imageWidth;
    const int64_t h = imageHeight;
    if (fitToWindow) {
        const int64_t itemW = item.right - item.left;
        const int64_t itemH = item.bottom - item.top;
        if (w <= itemW && h <= itemH) {
            p.width = static_cast<int32_t>(w);
            p.height = static_cast<int32_t>(h);
            return p;
        }
        if (w == 0 || h == 0 || itemW <= 0 || itemH <= 0) return {p.left, p.top, 0, 0, true, 0.0};
        const float scale = std::min(static_cast<float>(itemW) / static_cast<float>(w),
                                     static_cast<float>(itemH) / static_cast<float>(h));
        p.scaled = true;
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
    if (zoomPercent <= 0) return {p.left, p.top, 0, 0, true, 0.0};
    p.scale = static_cast<float>(zoomPercent) / 100.0f;
    p.width = static_cast<int32_t>(w * zoomPercent / 100);
    p.height = static_cast<int32_t>(h * zoomPercent / 100);
    return p;
}

Edges RoiFrame(const Edges& item, const ImagePlacement& placement, int32_t offsetX, int32_t offsetY,
               int32_t width, int32_t height, uint32_t imageWidth, uint32_t imageHeight) {
    const double f = placement.scale;
    auto at = [f](int32_t origin, double v) { return static_cast<int32_t>(origin + std::trunc(v * f)); };
    if (width != 0 && height != 0) {
        return {at(item.left, offsetX), at(item.top, offsetY), at(item.left, double(offsetX) + width),
                at(item.top, double(offsetY) + height)};
    }
    return {item.left, item.top, at(item.left, imageWidth), at(item.top, imageHeight)};
}

std::optional<Edges> DragInImage(Point start, Point current, const Edges& item, double scale) {
    if (!(scale > 0.0)) return std::nullopt;
    auto toImage = [scale](int32_t window, int32_t origin) {
        return static_cast<int32_t>(std::trunc(static_cast<long double>(window - origin) / scale));
    };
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
