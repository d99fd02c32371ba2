// Drawing the display item into an image, and defining the ROI with the pointer.
#include "MotionDetectionROIDlg.h"
#include "StandInHost.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

using standin::Frame;
using standin::Harness;
using standin::MakeFrame;

namespace {

// Each test starts with one 640 x 480 frame of gray 100, shown with detection off, in an item that
// covers the frame at the origin.
class DisplayDrawTest : public testing::Test {
protected:
    void SetUp() override {
        h_.Start();
        Frame frame(MakeFrame(640, 480, 100));
        h_.Fire(frame.get());  // detection off: shown only
        d().SetItemRect(0, 0, 640, 480);
    }
    CMotionDetectionDisplay& d() { return *h_.Module().Display; }
    CMotionDetectionModule& m() { return h_.Module(); }
    // The 700 x 520 target is larger than the item and filled white, so a pixel reading 255 means
    // nothing was drawn there.
    QImage Render() {
        QImage target(700, 520, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter painter(&target);
        d().Draw(&painter);
        return target;
    }
    Harness h_;
};

int Gray(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

}  // namespace

TEST_F(DisplayDrawTest, ZoomHalvesTheFrameAndItsRoi) {
    d().SetZoom(50, 50);
    m().OffsetX = 10;
    m().OffsetY = 20;
    m().Width = 100;
    m().Height = 50;
    const QImage image = Render();
    // At zoom 50 the frame covers 320 x 240, and the ROI (10, 20, 100, 50) maps to edges 5, 10, 55
    // and 35.
    EXPECT_EQ(Gray(image, 200, 200), 100);
    EXPECT_EQ(Gray(image, 330, 250), 255) << "nothing drawn beyond 320 x 240";
    // Pixel (30, 10) lies on the top edge and (5, 20) on the left edge, so both read 255 - 100.
    EXPECT_EQ(Gray(image, 30, 10), 255 - 100) << "the ROI frame inverts what lies below";
    EXPECT_EQ(Gray(image, 5, 20), 255 - 100);
    EXPECT_EQ(Gray(image, 30, 20), 100) << "inside the frame stays";
}

TEST_F(DisplayDrawTest, WithoutRoiTheFrameSurroundsTheWholeImage) {
    d().SetZoom(50, 50);
    m().Width = 0;
    const QImage image = Render();
    // With Width 0 the inverted frame runs along rows 0 and 239 of the 320 x 240 drawn image.
    EXPECT_EQ(Gray(image, 160, 0), 255 - 100);
    EXPECT_EQ(Gray(image, 160, 239), 255 - 100);
}

TEST_F(DisplayDrawTest, FitShrinksALargeFrame) {
    Frame large(MakeFrame(1280, 1024, 60));
    h_.Fire(large.get());
    d().SetFitToWindow(1);
    m().Width = 0;
    const QImage image = Render();
    // 1280 x 1024 fitted into 640 x 480 scales by 0.46875, so the frame is drawn 600 pixels wide:
    // x 590 shows gray 60 and x 620 is still white.
    EXPECT_EQ(Gray(image, 590, 200), 60);
    EXPECT_EQ(Gray(image, 620, 200), 255) << "drawn 600 wide";
}

TEST_F(DisplayDrawTest, ZeroZoomDrawsNothingAndDoesNotCrash) {
    d().SetZoom(0, 0);
    const QImage image = Render();
    EXPECT_EQ(Gray(image, 100, 100), 255);
    d().RoiDragEnabled = true;
    d().OnLButtonDown(0, 10, 10);
    d().OnLButtonUp(0, 100, 100);
    // The drag reaches OnLButtonUp with a zero zoom, yet the ROI must not change.
    EXPECT_EQ(m().OffsetY, 0) << "no ROI from a view that shows nothing";
}

TEST_F(DisplayDrawTest, DraggingDownRightDefinesTheRoi) {
    // Arming through the ROI dialog also makes the display the host's active item.
    m().RoiDialog->OnDragButton();
    ASSERT_TRUE(d().RoiDragEnabled);
    EXPECT_EQ(h_.HostApp().activated, &d());
    // At this view's scale a drag from (100, 50) to (300, 200) gives offset (100, 50) and size 200
    // x 150.
    EXPECT_TRUE(d().OnLButtonDown(0, 100, 50));
    EXPECT_TRUE(d().OnMouseMove(0, 300, 200));
    EXPECT_TRUE(d().OnLButtonUp(0, 300, 200));
    EXPECT_EQ(m().OffsetX, 100);
    EXPECT_EQ(m().OffsetY, 50);
    EXPECT_EQ(m().Width, 200);
    EXPECT_EQ(m().Height, 150);
    int32_t x, y, w, h;
    d().Detector.GetRoi(x, y, w, h);
    EXPECT_EQ(w, 200);
    EXPECT_FALSE(d().RoiDragEnabled) << "one drag, one ROI";
    EXPECT_EQ(m().RoiDialog->RoiDragArmed, 0);
    // The ROI dialog learns the new values only through a posted message.
    Harness::DeliverPosted();
    EXPECT_EQ(m().RoiDialog->RoiWidth, 200) << "the ROI dialog shows the new values";
}

TEST_F(DisplayDrawTest, DraggingUpLeftClearsTheRoi) {
    m().Width = 100;
    m().Height = 100;
    d().RoiDragEnabled = true;
    d().OnLButtonDown(0, 300, 200);
    d().OnMouseMove(0, 100, 50);
    // Moving up and to the left shows the whole-image cursor, and releasing clears Width and
    // Height to 0.
    EXPECT_EQ(d().CurrentCursor().shape(), Qt::SizeAllCursor);
    d().OnLButtonUp(0, 100, 50);
    EXPECT_EQ(m().Width, 0);
    EXPECT_EQ(m().Height, 0);
}

TEST_F(DisplayDrawTest, AMixedDragKeepsTheRoiButDisarms) {
    m().Width = 100;
    d().RoiDragEnabled = true;
    d().OnLButtonDown(0, 300, 200);
    d().OnMouseMove(0, 400, 100);
    // A drag right and up is refused: the forbidden cursor shows, the ROI stays, but the drag is
    // still disarmed.
    EXPECT_EQ(d().CurrentCursor().shape(), Qt::ForbiddenCursor);
    d().OnLButtonUp(0, 400, 100);
    EXPECT_EQ(m().Width, 100);
    EXPECT_FALSE(d().RoiDragEnabled);
}

TEST_F(DisplayDrawTest, PressingAgainWhileDraggingCompletesTheDrag) {
    d().RoiDragEnabled = true;
    d().OnLButtonDown(0, 10, 10);
    d().OnMouseMove(0, 60, 40);
    // A second press ends the drag at (60, 40): 60 - 10 = 50 wide and 40 - 10 = 30 high.
    EXPECT_TRUE(d().OnLButtonDown(0, 60, 40));
    EXPECT_EQ(m().Width, 50);
    EXPECT_EQ(m().Height, 30);
}

TEST_F(DisplayDrawTest, UnarmedPointerInputIsLeftToTheHost) {
    // When no drag is armed, each handler returns false so the host handles the pointer.
    EXPECT_FALSE(d().OnLButtonDown(0, 10, 10));
    EXPECT_FALSE(d().OnMouseMove(0, 20, 20));
    EXPECT_FALSE(d().OnLButtonUp(0, 20, 20));
}

TEST_F(DisplayDrawTest, ImageInfoDescribesTheCurrentFrame) {
    uint32_t w, h, real, depth, bytes;
    // The frame is reported as BGR24 with 8 bits per channel and 640 * 480 * 3 bytes; the item
    // bitmap is 20 x 20.
    EXPECT_EQ(d().GetImageInfo(w, h, real, depth, bytes), "BGR24");
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(real, 8u);
    EXPECT_EQ(bytes, 640u * 480 * 3);
    EXPECT_EQ(d().GetItemName(), "Motion Detection");
    EXPECT_TRUE(d().ProvidesImage());
    ASSERT_NE(d().GetItemBitmap(), nullptr);
    EXPECT_EQ(d().GetItemBitmap()->size(), QSize(20, 20));
}
