/*
 * Pins down the plain arithmetic behind the histogram chart: grid rows and step, bar heights, the
 * threshold row, how the client splits into a label column and a bar area, and where each bar's
 * left edge falls. The functions take an Edges rectangle (left, top, right, bottom) or scale
 * inputs (full scale, bottom row, usable height H) and return numbers, so they are tested without
 * a widget. The cases use a 100-row client with H = 98 and bottom 100. They cover zero, negative,
 * NaN and infinite inputs.
 */
#include "controls/HistogramGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using controls::Edges;
namespace histogram = controls::histogram;

TEST(HistogramGeometry, GridLinesAtEveryQuarterOfFullScale) {
    // Client 100 rows high: H = 98, bottom = 100.
    EXPECT_EQ(histogram::GridRows(100.0, 100, 98), (std::vector<int>{100, 76, 51, 27, 2}));
    // The expected rows fit bottom minus the truncated scaled value. With full scale 100, value 25
    // gives 25/100 × 98 = 24.5, truncated to 24, which puts the line at row 76. With full scale
    // 10, the step is 2, so value 2 gives 19.6 and row 81.
    EXPECT_EQ(histogram::GridRows(10.0, 100, 98), (std::vector<int>{100, 81, 61, 42, 22, 2}));  // step 2: 0..10
}

// Small scales switch to whole-number steps. For 3.5 the step is 1, so lines sit at 0, 1, 2 and 3.
// For 0.5 only the line at 0 remains. A huge scale still gives five lines, one at each quarter.
TEST(HistogramGeometry, GridOfSmallOrDegenerateFullScalesEnds) {
    struct Row {
        const char* name;
        double fullScale;
        size_t lines;
    };
    const Row rows[] = {
        {"below 4: step 1", 3.5, 4},       {"below 1: one line at 0", 0.5, 1},
        {"zero: no grid", 0.0, 0},         {"negative: no grid", -100.0, 0},
        {"NaN: no grid", std::nan(""), 0}, {"infinite: no grid", std::numeric_limits<double>::infinity(), 0},
        {"huge: five lines", 1e12, 5},
    };
    for (const Row& row : rows) EXPECT_EQ(histogram::GridRows(row.fullScale, 100, 98).size(), row.lines) << row.name;
    EXPECT_EQ(histogram::GridStep(3.5), 1.0);
    EXPECT_EQ(histogram::GridStep(100.0), 25.0);
}

// Height is value / full scale × H, truncated. For value 33 that is 0.33 × 98 = 32.34, so 32. It
// is then held between 0 and H, so NaN draws nothing and infinity draws a full bar.
TEST(HistogramGeometry, BarHeightIsScaledTruncatedAndLimited) {
    struct Row {
        const char* name;
        double value, fullScale;
        int height;
    };
    const Row rows[] = {
        {"half", 50.0, 100.0, 49},
        {"truncated", 33.0, 100.0, 32},
        {"full", 100.0, 100.0, 98},
        {"above full scale: full height", 250.0, 100.0, 98},
        {"negative: no bar", -5.0, 100.0, 0},
        {"NaN: no bar", std::nan(""), 100.0, 0},
        {"infinite: full height", std::numeric_limits<double>::infinity(), 100.0, 98},
        {"full scale 0: no bar", 50.0, 0.0, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(histogram::BarHeight(row.value, row.fullScale, 98), row.height) << row.name;
}

// Value 0 lands on the bottom row itself. A negative threshold, a zero full scale or NaN gives an
// empty result, meaning no line is drawn.
TEST(HistogramGeometry, ThresholdRowOrNoneWhenHidden) {
    EXPECT_EQ(histogram::ThresholdRow(0.0, 100.0, 100, 98), 100);  // on the bottom edge
    EXPECT_EQ(histogram::ThresholdRow(50.0, 100.0, 100, 98), 51);
    EXPECT_FALSE(histogram::ThresholdRow(-1.0, 100.0, 100, 98));
    EXPECT_FALSE(histogram::ThresholdRow(50.0, 0.0, 100, 98));
    EXPECT_FALSE(histogram::ThresholdRow(std::nan(""), 100.0, 100, 98));
}

// The 30-pixel label column sits on either side, and the bar area takes the rest. A label width
// wider than the client leaves an empty bar area, with left = right = 200. Label row 2 of 4 spans
// rows 50 to 75.
TEST(HistogramGeometry, LabelColumnAndBarAreaShareTheClient) {
    const Edges client{0, 0, 200, 100};
    EXPECT_EQ(histogram::LabelColumn(client, 30, true), (Edges{0, 0, 30, 100}));
    EXPECT_EQ(histogram::BarArea(client, 30, true), (Edges{30, 0, 200, 100}));
    EXPECT_EQ(histogram::LabelColumn(client, 30, false), (Edges{170, 0, 200, 100}));
    EXPECT_EQ(histogram::BarArea(client, 30, false), (Edges{0, 0, 170, 100}));
    EXPECT_EQ(histogram::BarArea(client, 500, true), (Edges{200, 0, 200, 100}));
    EXPECT_EQ(histogram::LabelRow(client, 100, 2, 4), (Edges{0, 50, 200, 75}));
}

// Bars step by 3 pixels. Newest at the right, bar 0 starts at right - 2 = 198 and later bars move
// left. Newest at the left, bar 0 starts at the area's left edge.
TEST(HistogramGeometry, BarsAreTwoPixelsWithOnePixelGaps) {
    const Edges area{30, 0, 200, 100};
    EXPECT_EQ(histogram::BarLeft(area, 0, true), 30);
    EXPECT_EQ(histogram::BarLeft(area, 1, true), 33);
    EXPECT_EQ(histogram::BarLeft(area, 0, false), 198);
    EXPECT_EQ(histogram::BarLeft(area, 1, false), 195);
    // Newest at the right: bars while their left edge is in the area (198 down to 30: 57 bars).
    EXPECT_EQ(histogram::VisibleBars(area, false), 57);
    EXPECT_EQ(histogram::BarLeft(area, 56, false), 30);
    // Newest at the left: bars while their left edge is at most right - 3 (30 up to 197: 56 bars).
    EXPECT_EQ(histogram::VisibleBars(area, true), 56);
    EXPECT_EQ(histogram::BarLeft(area, 55, true), 195);
    // A 1-pixel area has no room for a bar when the newest is at the left, since right - 3 is
    // negative. A 2-pixel area newest at the right fits one bar at left 0.
    EXPECT_EQ(histogram::VisibleBars({0, 0, 1, 10}, true), 0);
    EXPECT_EQ(histogram::VisibleBars({0, 0, 2, 10}, false), 1);
}
