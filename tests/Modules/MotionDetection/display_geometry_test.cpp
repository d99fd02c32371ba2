/*
 * Tests the pure geometry helpers behind the display item. PlaceImage decides where and how large
 * a frame is drawn inside the item's edges, either fitted or at a zoom percentage. RoiFrame and
 * DragInImage take that placement and convert between image pixels and window coordinates in
 * opposite directions. CursorForDrag and ResolveDrag classify a drag only by its direction. Most
 * tests feed PlaceImage's result straight into the other helpers, so a change to the placement
 * shows up in all of them.
 */
#include "DisplayGeometry.h"

#include <gtest/gtest.h>

using namespace display_geometry;

namespace {
// A 640 x 480 item at the origin; Edges holds left, top, right and bottom, not a width and height.
const Edges kItem{0, 0, 640, 480};
}

// The ratios are 640 / 1280 = 0.5 and 480 / 1024 = 0.46875, and the smaller one wins: 1280 *
// 0.46875 = 600 and 1024 * 0.46875 = 480.
TEST(PlaceImage, FitShrinksALargerFrameByTheSmallerRatio) {
    const ImagePlacement p = PlaceImage(kItem, 1280, 1024, true, 100);
    EXPECT_TRUE(p.scaled);
    EXPECT_DOUBLE_EQ(p.scale, 0.46875);
    EXPECT_EQ(p.width, 600);
    EXPECT_EQ(p.height, 480);
}

// In fit mode a frame that already fits is not enlarged, and the zoom of 50 is ignored; it is
// drawn one to one at the item's top-left corner.
TEST(PlaceImage, FitDrawsASmallerFrameOneToOneAtTheItemCorner) {
    const ImagePlacement p = PlaceImage({10, 20, 650, 500}, 320, 240, true, 50);
    EXPECT_FALSE(p.scaled);
    EXPECT_EQ(p.left, 10);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    EXPECT_DOUBLE_EQ(p.scale, 1.0);
}

// The size is the frame size times zoom / 100, truncated: 640 * 33 / 100 = 211.2 gives 211, and
// 480 * 33 / 100 = 158.4 gives 158. Only 100 counts as unscaled, and zero or negative zooms give
// an empty size that is still marked scaled.
TEST(PlaceImage, ZoomScalesInIntegers) {
    struct Row {
        const char* name;
        int32_t zoom;
        int32_t width;
        int32_t height;
        bool scaled;
    };
    const Row rows[] = {
        {"half", 50, 320, 240, true},     {"full", 100, 640, 480, false}, {"third", 33, 211, 158, true},
        {"double", 200, 1280, 960, true}, {"zero", 0, 0, 0, true},        {"negative", -50, 0, 0, true},
    };
    for (const Row& row : rows) {
        const ImagePlacement p = PlaceImage(kItem, 640, 480, false, row.zoom);
        EXPECT_EQ(p.width, row.width) << row.name;
        EXPECT_EQ(p.height, row.height) << row.name;
        EXPECT_EQ(p.scaled, row.scaled) << row.name;
    }
}

TEST(RoiFrame, FollowsTheZoom) {
    const ImagePlacement p = PlaceImage({7, 9, 647, 489}, 640, 480, false, 50);
    // At zoom 50 the offsets 10 and 20 become 5 and 10, and the far edges 10 + 100 = 110 and 20 +
    // 50 = 70 become 55 and 35, each added to the item corner (7, 9).
    EXPECT_EQ(RoiFrame({7, 9, 647, 489}, p, 10, 20, 100, 50, 640, 480), (Edges{7 + 5, 9 + 10, 7 + 55, 9 + 35}));
}

TEST(RoiFrame, WithoutWidthOrHeightSurroundsTheWholeImage) {
    const ImagePlacement p = PlaceImage(kItem, 640, 480, false, 50);
    // A zero width or a zero height alone is enough to frame the whole drawn image, here 320 x
    // 240.
    EXPECT_EQ(RoiFrame(kItem, p, 10, 20, 0, 50, 640, 480), (Edges{0, 0, 320, 240}));
    EXPECT_EQ(RoiFrame(kItem, p, 10, 20, 100, 0, 640, 480), (Edges{0, 0, 320, 240}));
}

TEST(RoiFrame, InFitModeFollowsTheFrameAsDrawn) {
    const ImagePlacement p = PlaceImage(kItem, 1280, 1024, true, 100);
    // An ROI covering the whole 1280 x 1024 frame lands on the 600 x 480 area that fit mode
    // actually draws.
    EXPECT_EQ(RoiFrame(kItem, p, 0, 0, 1280, 1024, 1280, 1024), (Edges{0, 0, 600, 480}));
}

TEST(RoiFrame, ScalesEachCoordinateInSinglePrecision) {
    // f = zoom / 100 as a float; each product float * float, truncated, added to the item's edge.
    struct Row {
        const char* name;
        int32_t zoom;
        int32_t offset;
        int32_t expected;
    };
    // In single precision, 10 times 0.7f rounds to exactly 7.0, so truncation gives 7. Likewise
    // 2.5f times 3 is 7.5, which truncates to 7, and 0.01f times 99 is just under 1, which gives
    // 0.
    const Row rows[] = {
        {"zoom 70 of 10 is 7, not 6", 70, 10, 7}, {"zoom 70 of 20 is 14", 70, 20, 14},
        {"zoom 30 of 10 is 3", 30, 10, 3},        {"zoom 110 of 10 is 11", 110, 10, 11},
        {"zoom 33 of 100 is 33", 33, 100, 33},    {"zoom 250 of 3 is 7", 250, 3, 7},
        {"zoom 1 of 99 is 0", 1, 99, 0},
    };
    // The item is large enough that only the left and top edges matter; the ROI is 1 x 1 and
    // placed at the same offset on both axes.
    const Edges item{7, 9, 2000, 2000};
    for (const Row& row : rows) {
        const ImagePlacement p = PlaceImage(item, 640, 480, false, row.zoom);
        const Edges frame = RoiFrame(item, p, row.offset, row.offset, 1, 1, 640, 480);
        EXPECT_EQ(frame.left, item.left + row.expected) << row.name;
        EXPECT_EQ(frame.top, item.top + row.expected) << row.name;
    }
}

// Sweeps zooms 1 to 400 and ROI origins in steps of 7, where each ROI reaches the right and bottom
// of a 1920 x 1080 frame. Output stops after five mismatches so one formula error doesn't flood
// the log.
TEST(RoiFrame, MatchesTheSinglePrecisionFormulaOverManyZooms) {
    const Edges item{-13, 21, 4000, 4000};
    int mismatches = 0;
    for (int32_t zoom = 1; zoom <= 400 && mismatches < 5; ++zoom) {
        const ImagePlacement p = PlaceImage(item, 1920, 1080, false, zoom);
        const float f = static_cast<float>(zoom) / 100.0f;
        auto expected = [f](int32_t origin, int32_t v) {
            return origin + static_cast<int32_t>(static_cast<float>(v) * f);
        };
        for (int32_t x = 0; x <= 1920 && mismatches < 5; x += 7) {
            const int32_t y = x / 2, w = 1920 - x, h = 1080 - y;
            const Edges frame = RoiFrame(item, p, x, y, w, h, 1920, 1080);
            const Edges want{expected(item.left, x), expected(item.top, y), expected(item.left, x + w),
                             expected(item.top, y + h)};
            if (frame != want) {
                ++mismatches;
                ADD_FAILURE() << "zoom " << zoom << " roi (" << x << ", " << y << ", " << w << ", " << h << "): got ("
                              << frame.left << ", " << frame.top << ", " << frame.right << ", " << frame.bottom
                              << "), want (" << want.left << ", " << want.top << ", " << want.right << ", "
                              << want.bottom << ")";
            }
        }
        // No ROI: the whole image at the same scale.
        const Edges whole = RoiFrame(item, p, 5, 5, 0, 0, 1920, 1080);
        // With no ROI the frame spans the whole image, scaled by the same float factor.
        EXPECT_EQ(whole, (Edges{item.left, item.top, expected(item.left, 1920), expected(item.top, 1080)}))
            << "zoom " << zoom;
    }
}

TEST(DragInImage, MapsWindowPointsThroughTheFitRatio) {
    const Edges item{10, 10, 650, 490};
    // Both ratios are 640 / 1280 = 480 / 960 = 0.5, so the point offsets (100, 50) and (300, 250)
    // from the item corner double to (200, 100) and (600, 500).
    const ImagePlacement p = PlaceImage(item, 1280, 960, true, 100);  // ratio 0.5
    const auto drag = DragInImage({110, 60}, {310, 260}, item, p);
    ASSERT_TRUE(drag);
    EXPECT_EQ(*drag, (Edges{200, 100, 600, 500}));
}

TEST(DragInImage, AtAZoomIsTheExactQuotientTruncatedTowardZero) {
    struct Row {
        const char* name;
        int32_t zoom;
        int32_t offset;
        int32_t expected;
    };
    // Image coordinate = window offset * 100 / zoom, truncated toward zero: 3 * 100 / 30 = 10, and
    // 2 * 100 / 300 is about 0.67, which gives 0. The same holds for -2, which also gives 0, not
    // -1.
    const Row rows[] = {
        {"zoom 30 of 3 is 10", 30, 3, 10},
        {"zoom 30 of 9 is 30", 30, 9, 30},
        {"zoom 110 of 11 is 10", 110, 11, 10},
        {"zoom 70 of 7 is 10", 70, 7, 10},
        {"zoom 300 of 2 is 0", 300, 2, 0},
        {"zoom 30 of -3 is -10", 30, -3, -10},
        {"zoom 300 of -2 is 0, toward zero", 300, -2, 0},
        {"zoom 100 of -5 is -5", 100, -5, -5},
        {"zoom 50 of 101 is 202", 50, 101, 202},
    };
    const Edges item{40, 30, 1000, 1000};
    for (const Row& row : rows) {
        const ImagePlacement p = PlaceImage(item, 640, 480, false, row.zoom);
        // The second point is left of the corner by the same offset and level with it, so right
        // must be the negated value and bottom 0.
        const auto drag =
            DragInImage({item.left + row.offset, item.top + row.offset}, {item.left - row.offset, item.top}, item, p);
        ASSERT_TRUE(drag) << row.name;
        EXPECT_EQ(drag->left, row.expected) << row.name;
        EXPECT_EQ(drag->top, row.expected) << row.name;
        EXPECT_EQ(drag->right, -row.expected) << row.name;
        EXPECT_EQ(drag->bottom, 0) << row.name;
    }
}

// The expected values follow C++ integer division, which truncates toward zero, including the d /
// 3 and -d / 2 already applied when the points are built.
TEST(DragInImage, MatchesTheExactFormulaOverManyZoomsAndPoints) {
    const Edges item{-7, 12, 3000, 3000};
    int mismatches = 0;
    for (int32_t zoom = 1; zoom <= 400 && mismatches < 5; ++zoom) {
        const ImagePlacement p = PlaceImage(item, 800, 600, false, zoom);
        for (int32_t d = -400; d <= 1600 && mismatches < 5; ++d) {
            const Point start{item.left + d, item.top + d / 3};
            const Point current{item.left - d / 2, item.top + 2 * d};
            const auto drag = DragInImage(start, current, item, p);
            const int64_t want[4] = {int64_t{d} * 100 / zoom, int64_t{d / 3} * 100 / zoom, int64_t{-d / 2} * 100 / zoom,
                                     int64_t{2 * d} * 100 / zoom};
            if (!drag || drag->left != want[0] || drag->top != want[1] || drag->right != want[2] ||
                drag->bottom != want[3]) {
                ++mismatches;
                ADD_FAILURE() << "zoom " << zoom << " offset " << d;
            }
        }
    }
}

// A zoom of zero or below, or an empty item in fit mode, leaves no image area to map into, so no
// drag is produced.
TEST(DragInImage, AViewThatShowsNothingMapsNothing) {
    for (const int32_t zoom : {0, -50}) {
        const ImagePlacement p = PlaceImage(kItem, 640, 480, false, zoom);
        EXPECT_FALSE(DragInImage({1, 1}, {5, 5}, kItem, p)) << "zoom " << zoom;
    }
    EXPECT_FALSE(DragInImage({1, 1}, {5, 5}, kItem, PlaceImage({0, 0, 0, 0}, 640, 480, true, 100)));
}

TEST(CursorForDrag, FollowsTheDirection) {
    struct Row {
        const char* name;
        Point current;
        DragCursor cursor;
    };
    const Row rows[] = {
        {"up-left", {100, 50}, DragCursor::FullImage},      {"down-right", {400, 300}, DragCursor::RoiArrow},
        {"up-right", {400, 50}, DragCursor::Prohibited},    {"same x", {300, 300}, DragCursor::Prohibited},
        {"same point", {300, 200}, DragCursor::Prohibited},
    };
    // From (300, 200): a move up and to the left on both axes means FullImage, and down and to the
    // right on both means RoiArrow. Any other case, including an equal x or the same point, is
    // Prohibited.
    for (const Row& row : rows) EXPECT_EQ(CursorForDrag({300, 200}, row.current), row.cursor) << row.name;
}

TEST(ResolveDrag, DecidesFromTheDirection) {
    struct Row {
        const char* name;
        Edges drag;
        DragResult::Kind kind;
        int32_t x, y, w, h;
    };
    // A drag is given as start x, y and end x, y. Down-right from (10, 20) to (110, 70) yields
    // width 100 and height 50, while up-left clears to the whole image with all zeros.
    const Row rows[] = {
        {"down-right sets the ROI", {10, 20, 110, 70}, DragResult::Roi, 10, 20, 100, 50},
        {"up-left clears it", {300, 200, 100, 50}, DragResult::WholeImage, 0, 0, 0, 0},
        {"zero width keeps it", {10, 20, 10, 70}, DragResult::Unchanged, 0, 0, 0, 0},
        {"mixed keeps it", {10, 70, 110, 20}, DragResult::Unchanged, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        const DragResult r = ResolveDrag(row.drag);
        EXPECT_EQ(r.kind, row.kind) << row.name;
        EXPECT_EQ(r.x, row.x) << row.name;
        EXPECT_EQ(r.y, row.y) << row.name;
        EXPECT_EQ(r.width, row.w) << row.name;
        EXPECT_EQ(r.height, row.h) << row.name;
    }
}
