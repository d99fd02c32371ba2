/*
 * Checks the plot control's plain layout and mapping helpers: the plot rectangle for a client
 * size, the width and text of the bound labels, and the rows for values, grid lines and markers.
 * Each helper takes plain numbers and returns Edges, an int or an optional, so each case is a
 * single call.
 */
#include "controls/PlotGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using controls::Edges;
namespace plot = controls::plot;

TEST(PlotGeometry, PlotRectIsShrunkThenMovedRightAndUp) {
    // The plot has left 14, top 8, right width - 6 and bottom height - 16. Nothing is clamped, so
    // a 0 by 0 client gives right and bottom before left and top.
    EXPECT_EQ(plot::PlotRectForClient(300, 150), (Edges{14, 8, 294, 134}));
    EXPECT_EQ(plot::PlotRectForClient(0, 0), (Edges{14, 8, -6, -16}));
}

TEST(PlotGeometry, BoundLabelWidthFollowsTheWiderBound) {
    struct Row {
        const char* name;
        double minValue, maxValue;
        int precision, width;
    };
    // Each extra decimal adds 6 pixels: 42 at one decimal, 54 at three. A negative precision acts
    // as 0 and gives 36.
    const Row rows[] = {
        {"percent with one decimal", 0.0, 100.0, 1, 42},
        {"default precision", 0.0, 100.0, 3, 54},
        {"both bounds zero", 0.0, 0.0, 0, 24},
        {"negative lower bound is wider", -12345.0, 10.0, 0, 48},
        {"fractions count no digits", 0.5, 0.9, 2, 36},
        {"small fraction counts its exponent", 0.001, 1.0, 0, 42},
        {"NaN bound counts nothing", std::nan(""), 100.0, 1, 42},
        {"infinite bound counts nothing", 0.0, std::numeric_limits<double>::infinity(), 1, 30},
        {"negative precision counts as 0", 0.0, 100.0, -5, 36},
    };
    for (const Row& row : rows)
        EXPECT_EQ(plot::BoundLabelWidth(row.minValue, row.maxValue, row.precision), row.width) << row.name;
}

TEST(PlotGeometry, BoundsAreFormattedWithTheirPrecision) {
    EXPECT_EQ(plot::FormatBound(100.0, 1), QStringLiteral("100.0"));
    EXPECT_EQ(plot::FormatBound(0.0, 3), QStringLiteral("0.000"));
    // At precision 0 the bound 2.5 shows as 2, not rounded up.
    EXPECT_EQ(plot::FormatBound(2.5, 0), QStringLiteral("2"));
}

TEST(PlotGeometry, ValueToRowTruncatesTheOffsetFromTheBottom) {
    struct Row {
        const char* name;
        double value, minValue, pixelsPerUnit;
        int row;
    };
    // The row is the bottom less the offset truncated to an int. 50 * 1.27 = 63.5 gives 134 - 63,
    // and -0.5 truncates to 0, the bottom. (60 - 50) * 2 = 20 gives 114, and 1e300 is held to an
    // offset of 1000000.
    const Row rows[] = {
        {"minimum is the bottom", 0.0, 0.0, 1.26, 134},
        {"maximum is the plot height up", 100.0, 0.0, 1.26, 8},
        {"offset truncated", 50.0, 0.0, 1.27, 134 - 63},
        {"below the minimum goes down", -10.0, 0.0, 1.0, 144},
        {"negative offsets truncate toward zero", -0.5, 0.0, 1.0, 134},
        {"minimum shifts the mapping", 60.0, 50.0, 2.0, 114},
        {"far values stay ints", 1e300, 0.0, 1.0, 134 - 1000000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(plot::ValueToRow(row.value, 134, row.minValue, row.pixelsPerUnit), row.row) << row.name;
}

TEST(PlotGeometry, ValueToRowRefusesNaNAndInfinity) {
    EXPECT_FALSE(plot::ValueToRow(std::nan(""), 134, 0.0, 1.0));
    EXPECT_FALSE(plot::ValueToRow(std::numeric_limits<double>::infinity(), 134, 0.0, 1.0));
    // A NaN scale is refused just like a NaN value.
    EXPECT_FALSE(plot::ValueToRow(1.0, 134, 0.0, std::nan("")));
}

TEST(PlotGeometry, GridRowsAreTheMiddleAndAQuarterEitherSide) {
    // The middle is (8 + 134) / 2 = 71. A quarter of 134 - 8 is 31.5, used as 31, which gives 40
    // and 102. A flat rect puts all three rows on its one row.
    EXPECT_EQ(plot::GridRows({42, 8, 294, 134}), (std::array<int, 3>{40, 71, 102}));
    EXPECT_EQ(plot::GridRows({0, 0, 10, 0}), (std::array<int, 3>{0, 0, 0}));
}

TEST(PlotGeometry, MarkerRowIsBelowThePlotTop) {
    // 58.9 truncates to 58 below top 8, giving row 66, and NaN gives no row.
    EXPECT_EQ(plot::MarkerRow({42, 8, 294, 134}, 58.9), 66);
    EXPECT_FALSE(plot::MarkerRow({42, 8, 294, 134}, std::nan("")));
}
