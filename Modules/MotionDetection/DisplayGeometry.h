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
    bool scaled = false;  // drawn with ShowScaledImage (else 1:1)
    double scale = 1.0;   // window pixels per image pixel
};

// Fit mode shrinks a frame larger than the item to fit (single precision, sizes truncated) and
// draws a smaller one 1:1; otherwise the frame is drawn at `zoomPercent` (integer arithmetic).
// A zoom of 0 or less draws nothing (size 0) instead of dividing by it later.
ImagePlacement PlaceImage(const Edges& item, uint32_t imageWidth, uint32_t imageHeight, bool fitToWindow,
                          int32_t zoomPercent);

// The ROI frame in window coordinates: the settings ROI, or the whole image when its width or
// height is 0, scaled by the placement's scale from the item's top-left corner, truncated.
Edges RoiFrame(const Edges& item, const ImagePlacement& placement, int32_t offsetX, int32_t offsetY,
               int32_t width, int32_t height, uint32_t imageWidth, uint32_t imageHeight);

// The drag from `start` to `current` (window coordinates) in image pixels, or nothing when the
// scale is not positive.
std::optional<Edges> DragInImage(Point start, Point current, const Edges& item, double scale);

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
