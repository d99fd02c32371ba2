/*
 * Checks the slider's geometry helpers. A Track holds a start pixel and a signed length along the
 * channel; values map to pixels along it and back. Rounding to decimals, thumb rectangles and the
 * sorted insert position are checked on their own.
 */
#include "controls/SliderGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using controls::Edges;
namespace slider = controls::slider;

TEST(SliderGeometry, TrackRunsAlongTheChannelInTheSliderDirection) {
    struct Row {
        const char* name;
        bool vertical, reversed;
        slider::Track track;
    };
    const Edges channel{10, 20, 110, 220};
    // The start is the end where the lowest value sits, and the sign of the length gives the
    // direction. Vertical starts at the bottom, 220, and runs -200 upward.
    const Row rows[] = {
        {"horizontal: left to right", false, false, {10, 100}},
        {"horizontal reversed: right to left", false, true, {110, -100}},
        {"vertical: bottom up", true, false, {220, -200}},
        {"vertical reversed: top down", true, true, {20, 200}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(slider::TrackOfChannel(channel, row.vertical, row.reversed), row.track) << row.name;
}

TEST(SliderGeometry, RoundToDecimalsRoundsHalvesUp) {
    struct Row {
        float value;
        int decimals;
        float rounded;
    };
    // Halves round up: 12.5 becomes 13 and 0.125 becomes 0.13. -0.04 becomes 0 and -0.06 becomes
    // -0.1.
    const Row rows[] = {
        {42.04f, 1, 42.0f},  {42.06f, 1, 42.1f},  {-0.04f, 1, 0.0f}, {-0.06f, 1, -0.1f},
        {99.96f, 1, 100.0f}, {12.345f, 0, 12.0f}, {12.5f, 0, 13.0f}, {0.125f, 2, 0.13f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(slider::RoundToDecimals(row.value, row.decimals), row.rounded) << row.value;
}

TEST(SliderGeometry, ValuesMapToPixelsAndBack) {
    const slider::Track up{220, -200};  // vertical: 0 at the bottom, 100 at the top
    struct Row {
        float value;
        int pixel;
    };
    // 42 gives 220 - 0.42 * 200 = 136, and 0.3 gives 219.4, so pixel 219. One pixel is half a
    // unit, so reading a pixel back gives the value rounded to the nearest half.
    const Row rows[] = {{0.0f, 220}, {100.0f, 20}, {50.0f, 120}, {42.0f, 136}, {30.0f, 160}, {0.3f, 219}};
    for (const Row& row : rows) {
        EXPECT_EQ(slider::ValueToPixel(row.value, 0.0f, 100.0f, up), row.pixel) << row.value;
        EXPECT_FLOAT_EQ(slider::PixelToValue(row.pixel, 0.0f, 100.0f, up), std::round(row.value * 2.0f) / 2.0f)
            << row.value;
    }
    EXPECT_FLOAT_EQ(slider::PixelToValue(221, 0.0f, 100.0f, up), -0.5f);  // beyond the track: beyond the range
    EXPECT_FLOAT_EQ(slider::PixelToValue(137, 0.0f, 100.0f, up), 41.5f);
    // A track of length 3 from 0 makes each pixel a third of the range: 138 / 3 * 100 = 4600.
    EXPECT_FLOAT_EQ(slider::PixelToValue(138, 0.0f, 100.0f, {0, 3}), 4600.0f);
}

TEST(SliderGeometry, DegenerateRangesAndTracksMapToTheStart) {
    // A zero range, a NaN value or a zero-length track gives no ratio to use, so the start pixel
    // or the minimum comes back.
    EXPECT_EQ(slider::ValueToPixel(5.0f, 0.0f, 0.0f, {10, 100}), 10);
    EXPECT_EQ(slider::ValueToPixel(std::nanf(""), 0.0f, 100.0f, {10, 100}), 10);
    EXPECT_FLOAT_EQ(slider::PixelToValue(50, 7.0f, 100.0f, {10, 0}), 7.0f);
}

TEST(SliderGeometry, ThumbRectSpansSixPixelsEitherSideAcrossTheHandle) {
    // Along the track the rectangle runs from pixel - 6 to pixel + 6; across the track it keeps
    // the handle's edges. 136 gives 130 to 142 vertically, and 50 gives 44 to 56 horizontally.
    EXPECT_EQ(slider::ThumbRect(136, {8, 130, 30, 142}, true), (Edges{8, 130, 30, 142}));
    EXPECT_EQ(slider::ThumbRect(50, {45, 4, 56, 24}, false), (Edges{44, 4, 56, 24}));
}

TEST(SliderGeometry, InsertPositionIsBeforeTheFirstValueAtLeastAsLarge) {
    EXPECT_EQ(slider::InsertPosition({}, 70.0f), 0);
    EXPECT_EQ(slider::InsertPosition({70.0f}, 30.0f), 0);
    // An equal value goes before the existing 70, at position 1.
    EXPECT_EQ(slider::InsertPosition({30.0f, 70.0f}, 70.0f), 1);
    EXPECT_EQ(slider::InsertPosition({30.0f, 70.0f}, 80.0f), 2);
}
