#include "DisplayGeometry.h"

#include <gtest/gtest.h>

using namespace display_geometry;

namespace {
const Edges kItem{0, 0, 640, 480};
}

TEST(PlaceImage, FitShrinksALargerFrameByTheSmallerRatio) {
    const ImagePlacement p = PlaceImage(kItem, 1280, 1024, true, 100);
    EXPECT_TRUE(p.scaled);
    EXPECT_DOUBLE_EQ(p.scale, 0.46875);
    EXPECT_EQ(p.width, 600);
    EXPECT_EQ(p.height, 480);
}

TEST(PlaceImage, FitDrawsASmallerFrameOneToOneAtTheItemCorner) {
    const ImagePlacement p = PlaceImage({10, 20, 650, 500}, 320, 240, true, 50);
    EXPECT_FALSE(p.scaled);
    EXPECT_EQ(p.left, 10);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    EXPECT_DOUBLE_EQ(p.scale, 1.0);
}

TEST(PlaceImage, ZoomScalesInIntegers) {
    struct Row { const char* name; int32_t zoom; int32_t width; int32_t height; bool scaled; };
    const Row rows[] = {
        {"half", 50, 320, 240, true},
        {"full", 100, 640, 480, false},
        {"third", 33, 211, 158, true},
        {"double", 200, 1280, 960, true},
        {"zero", 0, 0, 0, true},
        {"negative", -50, 0, 0, true},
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
    EXPECT_EQ(RoiFrame({7, 9, 647, 489}, p, 10, 20, 100, 50, 640, 480), (Edges{7 + 5, 9 + 10, 7 + 55, 9 + 35}));
}

TEST(RoiFrame, WithoutWidthOrHeightSurroundsTheWholeImage) {
    const ImagePlacement p = PlaceImage(kItem, 640, 480, false, 50);
    EXPECT_EQ(RoiFrame(kItem, p, 10, 20, 0, 50, 640, 480), (Edges{0, 0, 320, 240}));
    EXPECT_EQ(RoiFrame(kItem, p, 10, 20, 100, 0, 640, 480), (Edges{0, 0, 320, 240}));
}

TEST(RoiFrame, InFitModeFollowsTheFrameAsDrawn) {
    const ImagePlacement p = PlaceImage(kItem, 1280, 1024, true, 100);
    EXPECT_EQ(RoiFrame(kItem, p, 0, 0, 1280, 1024, 1280, 1024), (Edges{0, 0, 600, 480}));
}

TEST(DragInImage, MapsWindowPointsThroughTheScale) {
    const auto drag = DragInImage({110, 60}, {310, 260}, {10, 10, 650, 490}, 0.5);
    ASSERT_TRUE(drag);
    EXPECT_EQ(*drag, (Edges{200, 100, 600, 500}));
}

TEST(DragInImage, ZeroScaleMapsNothing) { EXPECT_FALSE(DragInImage({1, 1}, {5, 5}, kItem, 0.0)); }

TEST(CursorForDrag, FollowsTheDirection) {
    struct Row { const char* name; Point current; DragCursor cursor; };
    const Row rows[] = {
        {"up-left", {100, 50}, DragCursor::FullImage},
        {"down-right", {400, 300}, DragCursor::RoiArrow},
        {"up-right", {400, 50}, DragCursor::Prohibited},
        {"same x", {300, 300}, DragCursor::Prohibited},
        {"same point", {300, 200}, DragCursor::Prohibited},
    };
    for (const Row& row : rows) EXPECT_EQ(CursorForDrag({300, 200}, row.current), row.cursor) << row.name;
}

TEST(ResolveDrag, DecidesFromTheDirection) {
    struct Row { const char* name; Edges drag; DragResult::Kind kind; int32_t x, y, w, h; };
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
