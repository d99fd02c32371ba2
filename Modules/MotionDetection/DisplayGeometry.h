#pragma once
// Window geometry of the motion detection display: where the frame is drawn, where the ROI
// frame goes and how a pointer drag becomes an ROI. Pure functions, so tests need no display.

#include <cstdint>
#include <optional>

namespace display_geometry {

// A rectangle as four edges; right and bottom are exclusive, and a drag may give right < left.
struct Edges {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Edges&) const = default;
};

struct Point {
    int32_t x = 0, y = 0;
};

// Where and how large the frame is drawn inside the item.
struct ImagePlacement {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool scaled = false;        // drawn with ShowScaledImage (else 1:1)
    bool fitted = false;        // shrunk by the fit ratio (else drawn at `zoomPercent`, or 1:1 in fit mode)
    float scale = 1.0f;         // window pixels per image pixel, in single precision: the fit ratio or zoom / 100
    int32_t zoomPercent = 100;  // the zoom the frame is drawn at when not fitted (100 when drawn 1:1)
};

// Fit mode shrinks a frame larger than the item to fit (single precision, sizes truncated) and
// draws a smaller one 1:1; otherwise the frame is drawn at `zoomPercent` (integer arithmetic).
// A zoom of 0 or less draws nothing (size 0) instead of dividing by it later.
ImagePlacement PlaceImage(const Edges& item, uint32_t imageWidth, uint32_t imageHeight, bool fitToWindow,
                          int32_t zoomPercent);

// The ROI frame in window coordinates: the settings ROI, or the whole image when its width or
// height is 0, from the item's top-left corner. Each edge is the item's edge plus the image
// coordinate times the placement's single-precision scale, that product truncated toward zero.
Edges RoiFrame(const Edges& item, const ImagePlacement& placement, int32_t offsetX, int32_t offsetY, int32_t width,
               int32_t height, uint32_t imageWidth, uint32_t imageHeight);

// The drag from `start` to `current` (window coordinates) in image pixels: each coordinate is
// (point - item's top-left) * 100 / zoom in exact integer arithmetic, truncated toward zero; a
// fitted frame divides by the fit ratio instead. Nothing when the frame is drawn at no size
// (zoom or ratio not positive).
std::optional<Edges> DragInImage(Point start, Point current, const Edges& item, const ImagePlacement& placement);

enum class DragCursor { RoiArrow, FullImage, Prohibited };
// Up-left of the start: whole image; down-right: an ROI; anything else: no change.
DragCursor CursorForDrag(Point start, Point current);

struct DragResult {
    enum Kind { WholeImage, Roi, Unchanged } kind = Unchanged;
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// What releasing a drag with this image rectangle does to the ROI.
DragResult ResolveDrag(const Edges& drag);

}  // namespace display_geometry
