/*
 * Maps slider values to pixels along a Track and back. A track is a start pixel plus a signed
 * length, so reversed and vertical sliders need no separate cases. PixelToValue inverts
 * ValueToPixel and rounds to one decimal.
 */
#include "controls/SliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace controls::slider {

Track TrackOfChannel(const Edges& channel, bool vertical, bool reversed) {
    if (!vertical)
        return reversed ? Track{channel.right, channel.left - channel.right}
                        : Track{channel.left, channel.right - channel.left};
    // An unreversed vertical track starts at the bottom with a negative length, so larger values
    // move upward.
    return reversed ? Track{channel.top, channel.bottom - channel.top}
                    : Track{channel.bottom, channel.top - channel.bottom};
}

float RoundToDecimals(float value, int decimals) {
    const float scale = std::pow(10.0f, static_cast<float>(decimals));
    // Rounds halves upward. For 1.26 with 1 decimal: floor(12.6 + 0.5) / 10 = 1.3.
    return std::floor(value * scale + 0.5f) / scale;
}

int ValueToPixel(float value, float minimum, float range, const Track& track) {
    // A zero range, or an offset that is not finite, puts the thumb at the track's start.
    if (range == 0.0f) return track.start;
    const float offset = (value - minimum) / range * static_cast<float>(track.length);
    if (!std::isfinite(offset)) return track.start;
    return track.start + static_cast<int>(std::lround(std::clamp(offset, -1e6f, 1e6f)));
}

float PixelToValue(int pixel, float minimum, float range, const Track& track) {
    if (track.length == 0) return minimum;
    // For start 100, length -50 and pixel 75: fraction 0.5, so with range 10 and minimum 0 the
    // value is 5.0.
    const float fraction = static_cast<float>(pixel - track.start) / static_cast<float>(track.length);
    return RoundToDecimals(fraction * range + minimum, 1);
}

Edges ThumbRect(int pixel, const Edges& handle, bool vertical) {
    if (vertical) return {handle.left, pixel - 6, handle.right, pixel + 6};
    return {pixel - 6, handle.top, pixel + 6, handle.bottom};
}

int InsertPosition(const std::vector<float>& ascending, float value) {
    // Returns the index of the first element not below value. An equal element yields its own
    // index, and an empty vector yields 0.
    const auto at = std::find_if(ascending.begin(), ascending.end(), [value](float v) { return v >= value; });
    return static_cast<int>(at - ascending.begin());
}

}  // namespace controls::slider
