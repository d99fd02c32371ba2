/*
 * Tests CDisplayItem's starting values, its stored flags and its view state. It also tests
 * WindowToImagePoint, the free function that maps a window point to an image point in a
 * scrolled-and-zoomed view or in a fitted view. PlainItem is the smallest concrete item. ImageItem
 * adds an image size and a zoom of its own, so GetImageSize and WindowToImage can be checked
 * against known values. The row table takes WindowToImagePoint through plain mappings, truncation
 * and every case that answers (-1, -1).
 */
#include "ui/DisplayItem.h"

#include "TestWorkspace.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <limits>

namespace {

// The smallest concrete item; exposes the fit request, which the base never reads back.
struct PlainItem : CDisplayItem {
    QString GetItemName() override { return QStringLiteral("Plain"); }
    void Draw(QPainter*) override {}
    // Reads the protected fitRequest, which SetFitToWindow sets and GetFitView does not report.
    uint8_t FitRequest() const { return fitRequest; }
};

// An item that describes an image and answers its own zoom, as a concrete display does.
struct ImageItem : PlainItem {
    uint32_t width = 0;
    uint32_t height = 0;
    bool sizeProvided = false;
    int32_t ownZoom = 100;
    // Depth is always 8 and bytes is width times height, so a 640x480 item reports 307200 bytes.
    QString GetImageInfo(uint32_t& w, uint32_t& h, uint32_t& realDepth, uint32_t& depth, uint32_t& bytes) override {
        w = width;
        h = height;
        realDepth = depth = 8;
        bytes = width * height;
        return QStringLiteral("Mono8");
    }
    bool ProvidesImageSize() override { return sizeProvided; }
    // Overriding GetZoom makes WindowToImage see ownZoom instead of the zoom stored by SetZoom.
    void GetZoom(int32_t& zx, int32_t& zy) override { zx = zy = ownZoom; }
};

}  // namespace

TEST(CDisplayItem, StartsWithTheHostsValues) {
    PlainItem item;
    EXPECT_EQ(item.GetItemRect(), CItemRect{});
    EXPECT_EQ(item.GetItemWorkspace(), nullptr);
    EXPECT_EQ(item.GetFlagA(), 0);
    EXPECT_FALSE(item.IsItemVisible());
    EXPECT_EQ(item.GetItemKind(), 5);
    // Starting at -9 shows that GetScrollOffset writes both values instead of leaving them
    // unchanged.
    int32_t x = -9, y = -9;
    item.GetScrollOffset(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    int32_t zx = 0, zy = 0;
    item.GetZoom(zx, zy);
    EXPECT_EQ(zx, 100);
    EXPECT_EQ(zy, 100);
    EXPECT_EQ(item.GetFitView(), 0);
    EXPECT_EQ(item.FitRequest(), 0);
}

TEST(CDisplayItem, DefaultAnswers) {
    PlainItem item;
    EXPECT_EQ(item.GetItemBitmap(), nullptr);
    EXPECT_FALSE(item.ProvidesImage());
    EXPECT_FALSE(item.ProvidesImageSize());
    EXPECT_FALSE(item.Reserved38());
    EXPECT_FALSE(item.Reserved40());
    EXPECT_FALSE(item.Reserved47());
    EXPECT_FALSE(item.Reserved61(1));
    EXPECT_TRUE(item.OnPointer53(1, 2, 3));
    EXPECT_TRUE(item.OnLButtonDown(1, 2, 3));
    EXPECT_TRUE(item.OnLButtonUp(1, 2, 3));
    EXPECT_TRUE(item.OnMouseMove(1, 2, 3));
    EXPECT_TRUE(item.OnPointer57(1, 120, 2, 3));
    EXPECT_TRUE(item.OnPointer58(1, 2, 3));
    EXPECT_TRUE(item.OnPointer59(1, 2, 3));
    EXPECT_TRUE(item.OnPointer60(1, 2, 3));

    // Every out value starts non-zero, so a sum of 0 shows the default GetImageInfo clears all
    // five.
    uint32_t w = 1, h = 2, realDepth = 3, depth = 4, bytes = 5;
    EXPECT_EQ(item.GetImageInfo(w, h, realDepth, depth, bytes), "Unknown format");
    EXPECT_EQ(w + h + realDepth + depth + bytes, 0u);
}

TEST(CDisplayItem, EachFlagAccessorPairReadsWhatItsSetterStored) {
    using Setter = void (CDisplayItem::*)(uint8_t);
    using Getter = uint8_t (CDisplayItem::*)();
    struct Pair {
        const char* flag;
        Setter set;
        Getter get;
    };
    const Pair pairs[] = {
        {"A", &CDisplayItem::SetFlagA, &CDisplayItem::GetFlagA},
        {"B", &CDisplayItem::SetFlagB, &CDisplayItem::GetFlagB},
        {"C", &CDisplayItem::SetFlagC, &CDisplayItem::GetFlagC},
        {"D", &CDisplayItem::SetFlagD, &CDisplayItem::GetFlagD},
        {"E", &CDisplayItem::SetFlagE, &CDisplayItem::GetFlagE},
        {"F", &CDisplayItem::SetFlagF, &CDisplayItem::GetFlagF},
        {"G", &CDisplayItem::SetFlagG, &CDisplayItem::GetFlagG},
        {"H", &CDisplayItem::SetFlagH, &CDisplayItem::GetFlagH},
        {"I", &CDisplayItem::SetFlagI, &CDisplayItem::GetFlagI},
        {"J", &CDisplayItem::SetFlagJ, &CDisplayItem::GetFlagJ},
        {"K", &CDisplayItem::SetFlagK, &CDisplayItem::GetFlagK},
    };
    // Each flag gets a value of its own: its letter.
    PlainItem item;
    // Each setter gets its letter's character code, for example 65 for A, so a getter that read
    // another flag's storage would return a different letter.
    for (const Pair& pair : pairs) (item.*pair.set)(static_cast<uint8_t>(pair.flag[0]));
    for (const Pair& pair : pairs) EXPECT_EQ((item.*pair.get)(), pair.flag[0]) << pair.flag;
}

TEST(CDisplayItem, ShowAndHideSetTheVisibleFlag) {
    PlainItem item;
    item.ShowItem();
    EXPECT_TRUE(item.IsItemVisible());
    item.HideItem();
    EXPECT_FALSE(item.IsItemVisible());
}

TEST(CDisplayItem, QueryWorkspaceStateAsksTheWorkspaceOnlyWithFlagL) {
    TestWorkspace workspace;
    workspace.state = 7;
    PlainItem item;
    item.SetItemWorkspace(&workspace);
    EXPECT_EQ(item.GetItemWorkspace(), &workspace);
    // Without flag L the call answers false and never reaches the workspace, so queries stays 0.
    EXPECT_FALSE(item.QueryWorkspaceState());
    EXPECT_EQ(workspace.queries, 0);

    item.SetFlagL(1);
    EXPECT_TRUE(item.QueryWorkspaceState());
    workspace.state = 0;
    EXPECT_FALSE(item.QueryWorkspaceState());
    // Two queries were made: state 7 answered true and state 0 answered false.
    EXPECT_EQ(workspace.queries, 2);

    item.SetItemWorkspace(nullptr);
    // With no workspace the answer is false even though flag L is set.
    EXPECT_FALSE(item.QueryWorkspaceState());
}

TEST(CDisplayItem, ScrollZoomAndViewChangesLeaveOrSetTheFittedView) {
    PlainItem item;
    int32_t x = 0, y = 0, zx = 0, zy = 0;

    // ResetView(1) turns the fitted view on, and any later scroll or zoom change turns it off
    // again.
    item.ResetView(1);
    EXPECT_EQ(item.GetFitView(), 1);
    item.SetScrollOffset(3, -4);
    item.GetScrollOffset(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(item.GetFitView(), 0);

    item.ResetView(1);
    item.SetZoom(50, 200);
    item.GetZoom(zx, zy);
    EXPECT_EQ(zx, 50);
    EXPECT_EQ(zy, 200);
    EXPECT_EQ(item.GetFitView(), 0);

    item.SetScrollOffset(8, 9);
    // ResetView also puts the scroll back to 0,0 and the zoom back to 100,100.
    item.ResetView(1);
    item.GetScrollOffset(x, y);
    item.GetZoom(zx, zy);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(zx, 100);
    EXPECT_EQ(zy, 100);

    // ResetZoom and ResetScrollOffset leave the fitted view off as well.
    item.ResetZoom();
    EXPECT_EQ(item.GetFitView(), 0);
    item.ResetView(1);
    item.ResetScrollOffset();
    EXPECT_EQ(item.GetFitView(), 0);

    // SetFitToWindow only records the request, and the fitted view stays off.
    item.SetFitToWindow(1);
    EXPECT_EQ(item.FitRequest(), 1);
    EXPECT_EQ(item.GetFitView(), 0);
}

TEST(CDisplayItem, MostNegativeScrollOffsetSurvivesARoundTrip) {
    PlainItem item;
    // The lowest int32 value is kept unchanged through setting and reading the offset.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    item.SetScrollOffset(kMin, kMin);
    int32_t x = 0, y = 0;
    item.GetScrollOffset(x, y);
    EXPECT_EQ(x, kMin);
    EXPECT_EQ(y, kMin);
}

TEST(CDisplayItem, GetImageSizeComesFromGetImageInfoOnlyWhenTheItemProvidesIt) {
    ImageItem item;
    item.width = 640;
    item.height = 480;
    // Starting at 9 shows the zeros are written. They appear while sizeProvided is false, even
    // though GetImageInfo would report 640x480.
    uint32_t w = 9, h = 9;
    item.GetImageSize(w, h);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    item.sizeProvided = true;
    item.GetImageSize(w, h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
}

namespace {

// One case for WindowToImagePoint: a view, a window point and the image point expected for it.
struct WindowToImageRow {
    const char* name;
    CItemView view;
    int32_t x;
    int32_t y;
    QPoint expected;
};

// Builds a view with a scroll offset and a zoom per axis, in percent, where 100 maps one window
// pixel to one image pixel.
CItemView Scrolled(CItemRect rect, int32_t scrollX, int32_t scrollY, int32_t zoomX, int32_t zoomY) {
    CItemView view;
    view.rect = rect;
    view.scrollX = scrollX;
    view.scrollY = scrollY;
    view.zoomX = zoomX;
    view.zoomY = zoomY;
    return view;
}

// Builds a view that sets fitView, so the image is scaled into the rectangle, and leaves scroll
// and zoom unset.
CItemView Fitted(CItemRect rect, uint32_t width, uint32_t height) {
    CItemView view;
    view.rect = rect;
    view.fitView = true;
    view.imageWidth = width;
    view.imageHeight = height;
    return view;
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// The point expected whenever a window point cannot be mapped.
const QPoint kNone(-1, -1);

// Scrolled rows subtract the rectangle's top but not its left, add the scroll offset, then scale
// by 100 over the zoom and truncate toward zero: (10+5)*100/200 = 7, and -3*100/200 = -1. Fitted
// rows scale by the image's size over the rectangle's on the axis the image fills. A 1280x1024
// image in 640x480 fills the height, so 300*1024/480 = 640. A 1920x1080 image fills the width, so
// 320*1920/640 = 960. A 1000x1 image in a 1x1 rectangle is shown 0 pixels high, which gives kNone.
const WindowToImageRow kWindowToImageRows[] = {
    {"scrolled, identity", Scrolled({0, 0, 640, 480}, 0, 0, 100, 100), 10, 20, {10, 20}},
    {"scrolled, top is subtracted but left is not", Scrolled({50, 30, 690, 510}, 0, 0, 100, 100), 10, 50, {10, 20}},
    {"scrolled, half zoom doubles", Scrolled({0, 0, 640, 480}, 0, 0, 50, 50), 10, 20, {20, 40}},
    {"scrolled, offset then zoom, truncated", Scrolled({0, 0, 640, 480}, 5, 6, 200, 200), 10, 20, {7, 13}},
    {"scrolled, truncation towards zero", Scrolled({0, 0, 640, 480}, 0, 0, 200, 200), -3, -3, {-1, -1}},
    {"scrolled, zoom x of 0", Scrolled({0, 0, 640, 480}, 0, 0, 0, 100), 10, 20, kNone},
    {"scrolled, zoom y of 0", Scrolled({0, 0, 640, 480}, 0, 0, 100, 0), 10, 20, kNone},
    {"scrolled, beyond 32 bits", Scrolled({0, 0, 640, 480}, 0, 0, 1, 1), kMax, 0, kNone},
    {"fitted, tall image fills the height", Fitted({0, 0, 640, 480}, 1280, 1024), 300, 240, {640, 512}},
    {"fitted, wide image fills the width", Fitted({0, 0, 640, 480}, 1920, 1080), 320, 180, {960, 540}},
    {"fitted, top is subtracted", Fitted({0, 100, 640, 580}, 1920, 1080), 320, 280, {960, 540}},
    {"fitted, same proportions", Fitted({0, 0, 640, 480}, 320, 240), 639, 479, {319, 239}},
    {"fitted, image width 0", Fitted({0, 0, 640, 480}, 0, 480), 10, 10, kNone},
    {"fitted, image height 0", Fitted({0, 0, 640, 480}, 640, 0), 10, 10, kNone},
    {"fitted, empty rectangle", Fitted({0, 0, 0, 0}, 640, 480), 10, 10, kNone},
    {"fitted, shown height rounds to 0", Fitted({0, 0, 1, 1}, 1000, 1), 0, 0, kNone},
    {"fitted, inverted rectangle", Fitted({640, 480, 0, 0}, 640, 480), 10, 10, kNone},
    {"fitted, huge image in a tiny rectangle", Fitted({0, 0, 1, 1}, 0xFFFFFFFFu, 0xFFFFFFFFu), kMax, 0, kNone},
};

}  // namespace

TEST(WindowToImagePoint, MapsWindowPointsInBothViews) {
    for (const WindowToImageRow& row : kWindowToImageRows)
        EXPECT_EQ(WindowToImagePoint(row.view, row.x, row.y), row.expected) << row.name;
}

// SetItemRect alone leaves the scrolled view, and ownZoom 50 doubles the point: (10,20) becomes
// (20,40).
TEST(CDisplayItem, WindowToImageReadsTheItemsOwnZoomAndImage) {
    ImageItem item;
    item.SetItemRect(0, 0, 640, 480);
    item.ownZoom = 50;
    QPoint image(5, 5);
    item.WindowToImage(10, 20, image);
    EXPECT_EQ(image, QPoint(20, 40));

    // The fitted view needs the image size, and with width and height still 0 the point is
    // (-1,-1).
    item.ResetView(1);
    item.WindowToImage(300, 240, image);
    EXPECT_EQ(image, kNone) << "no image yet";
    // The size reaches WindowToImage through GetImageInfo even though sizeProvided stays false. As
    // in the table, 300*1024/480 = 640.
    item.width = 1280;
    item.height = 1024;
    item.WindowToImage(300, 240, image);
    EXPECT_EQ(image, QPoint(640, 512));
}
