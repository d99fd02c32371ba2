/*
 * Maps a point in an item's window to image pixel coordinates, and keeps the item's view state:
 * its rectangle, scroll offset, zoom percentages and a fit flag. WindowToImage gathers that state
 * into a CItemView, and WindowToImagePoint picks either the fitted mapping or the
 * scrolled-and-zoomed one. Both return (-1, -1) when the mapping is undefined or the result leaves
 * 32-bit range. Setting a scroll offset or a zoom clears the fit flag, while ResetView sets it
 * from its argument.
 */
#include "ui/DisplayItem.h"

#include "host/Workspace.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QPoint kNoImagePoint(-1, -1);

// -v with two's-complement wrap, so the most negative offset survives a round trip.
int32_t Negated(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

// Wide enough for products of two values of 32-bit range.
using Wide = __int128;

std::optional<int32_t> ToInt32(Wide v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<int32_t> TruncatedToInt32(double v) {
    const double truncated = std::trunc(v);
    // The negated test also rejects NaN, for which every comparison is false.
    if (!(truncated >= std::numeric_limits<int32_t>::min() && truncated <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(truncated);
}

// Scrolled and zoomed view: ((x + ox) * 100 / zx, (y - top + oy) * 100 / zy), truncated.
QPoint ScrolledToImage(const CItemView& view, int32_t x, int32_t y) {
    if (view.zoomX == 0 || view.zoomY == 0) return kNoImagePoint;
    // Example: x 50, scrollX 10 and zoomX 200 give (50 + 10) * 100 / 200 = 30.
    const double dx = (double(x) + view.scrollX) * 100.0 / view.zoomX;
    const double dy = (double(y) - view.rect.top + view.scrollY) * 100.0 / view.zoomY;
    const auto ix = TruncatedToInt32(dx);
    const auto iy = TruncatedToInt32(dy);
    if (!ix || !iy) return kNoImagePoint;
    return QPoint(*ix, *iy);
}

// Fitted view: the image keeps its proportions and fills the rectangle's width or height.
QPoint FittedToImage(const CItemView& view, int32_t x, int32_t y) {
    const Wide w = view.imageWidth;
    const Wide h = view.imageHeight;
    if (w == 0 || h == 0) return kNoImagePoint;
    const Wide W = Wide(view.rect.right) - view.rect.left;
    const Wide H = Wide(view.rect.bottom) - view.rect.top;
    Wide shownWidth = W;
    Wide shownHeight = W * h / w;
    // Compares w/h with W/H without dividing. Image 200x100 in a 400x400 rectangle: 80000 < 40000
    // is false, so the width is filled and 400x200 is shown. Image 100x200: 40000 < 80000, so the
    // height is filled and 200x400 is shown.
    if (w * H < W * h) {
        shownWidth = H * w / h;
        shownHeight = H;
    }
    // A rectangle so thin that integer division rounds a side to zero yields no point rather than
    // a division by zero.
    if (shownWidth <= 0 || shownHeight <= 0) return kNoImagePoint;
    // Example: 200x100 shown as 400x200; window (100, top + 50) maps to (100 * 200 / 400, 50 * 100
    // / 200) = (50, 25).
    const auto ix = ToInt32(Wide(x) * w / shownWidth);
    const auto iy = ToInt32((Wide(y) - view.rect.top) * h / shownHeight);
    if (!ix || !iy) return kNoImagePoint;
    return QPoint(*ix, *iy);
}

}  // namespace

QPoint WindowToImagePoint(const CItemView& view, int32_t x, int32_t y) {
    return view.fitView ? FittedToImage(view, x, y) : ScrolledToImage(view, x, y);
}

CDisplayItem::~CDisplayItem() = default;

void CDisplayItem::SetItemRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    itemRect = CItemRect{left, top, right, bottom};
}

CItemRect CDisplayItem::GetItemRect() { return itemRect; }

bool CDisplayItem::QueryWorkspaceState() {
    // Without FlagL or a workspace the state is false and the workspace is not asked.
    if (FlagL == 0 || workspace == nullptr) return false;
    return workspace->QueryState() != 0;
}

void CDisplayItem::WindowToImage(int32_t x, int32_t y, QPoint& image) {
    CItemView view;
    view.rect = GetItemRect();
    view.fitView = FitView != 0;
    if (view.fitView) {
        uint32_t realDepth = 0;
        uint32_t depth = 0;
        uint32_t bytes = 0;
        // As defined in this file, GetImageInfo reports 0 by 0, which makes the fitted mapping
        // return (-1, -1).
        GetImageInfo(view.imageWidth, view.imageHeight, realDepth, depth, bytes);
    } else {
        GetScrollOffset(view.scrollX, view.scrollY);
        GetZoom(view.zoomX, view.zoomY);
    }
    image = WindowToImagePoint(view, x, y);
}

QString CDisplayItem::GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& realDepth, uint32_t& depth,
                                   uint32_t& bytes) {
    width = height = realDepth = depth = bytes = 0;
    return QStringLiteral("Unknown format");
}

void CDisplayItem::GetScrollOffset(int32_t& x, int32_t& y) {
    // Setter and getter each negate: SetScrollOffset(5, 7) stores -5 and -7, and GetScrollOffset
    // returns 5 and 7 again.
    x = Negated(scrollX);
    y = Negated(scrollY);
}

void CDisplayItem::SetScrollOffset(int32_t x, int32_t y) {
    scrollX = Negated(x);
    scrollY = Negated(y);
    FitView = 0;
}

void CDisplayItem::GetImageSize(uint32_t& width, uint32_t& height) {
    width = height = 0;
    if (!ProvidesImageSize()) return;
    uint32_t realDepth = 0;
    uint32_t depth = 0;
    uint32_t bytes = 0;
    GetImageInfo(width, height, realDepth, depth, bytes);
}

void CDisplayItem::ResetScrollOffset() {
    scrollX = scrollY = 0;
    FitView = 0;
}

void CDisplayItem::GetZoom(int32_t& zoomXOut, int32_t& zoomYOut) {
    zoomXOut = zoomX;
    zoomYOut = zoomY;
}

void CDisplayItem::SetZoom(int32_t zoomXIn, int32_t zoomYIn) {
    zoomX = zoomXIn;
    zoomY = zoomYIn;
    FitView = 0;
}

void CDisplayItem::ResetZoom() {
    zoomX = zoomY = 100;
    FitView = 0;
}

void CDisplayItem::ResetView(uint8_t fit) {
    scrollX = scrollY = 0;
    zoomX = zoomY = 100;
    FitView = fit;
}
