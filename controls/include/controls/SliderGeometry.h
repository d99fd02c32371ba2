#pragma once
// The multi-thumb slider's value <-> pixel mapping and thumb geometry (CMultiThumbSlider), as pure
// functions of their inputs.

#include "controls/Edges.h"

#include <vector>

namespace controls::slider {

// The track: the pixel of the lowest value and the signed span to the pixel of the highest.
struct Track {
    int start = 0;
    int length = 0;

    friend constexpr bool operator==(const Track&, const Track&) = default;
};

// The track along a channel: horizontally from its left edge to its right edge (right to left
// when reversed); vertically from its bottom edge up to its top (top down when reversed).
Track TrackOfChannel(const Edges& channel, bool vertical, bool reversed);

// floor(value x 10^decimals + 0.5) / 10^decimals, in single precision.
float RoundToDecimals(float value, int decimals);

// The pixel of a value: start + (value - min) / range x length, rounded to a whole pixel; the
// start for an empty range or a value that is not finite.
int ValueToPixel(float value, float minimum, float range, const Track& track);

// The value at a pixel: RoundToDecimals((pixel - start) / length x range + min, 1); min for an
// empty track.
float PixelToValue(int pixel, float minimum, float range, const Track& track);

// A thumb's main rectangle: 6 pixels on either side of its pixel along the track, across the
// span of `handle` (the style's thumb rectangle) the other way.
Edges ThumbRect(int pixel, const Edges& handle, bool vertical);

// Where a thumb of `value` goes in a list ascending by value: before the first value at least
// as large, else at the end.
int InsertPosition(const std::vector<float>& ascending, float value);

}  // namespace controls::slider
