/*
 * Checks CMemDC, a painter that draws into a QImage the caller keeps and that reaches the widget
 * when the context ends. Painted keeps that buffer between paint events, counts paints and records
 * IsValid, so tests can see whether drawing happened. The tests show the drawing reaching the
 * widget, the buffer following the widget's size, and an invalid context on a zero-size widget.
 */
#include "controls/MemDC.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// A widget that paints a red square on blue through CMemDC, with a buffer kept between paints.
class Painted : public QWidget {
public:
    // Owned by the widget, so the same image is passed back to CMemDC on every paint.
    QImage buffer;
    int paints = 0;
    bool valid = false;

protected:
    void paintEvent(QPaintEvent*) override {
        CMemDC dc(this, buffer);
        ++paints;
        // With no valid context nothing is drawn. Only the paint count and the flag change.
        valid = dc.IsValid();
        if (!valid) return;
        dc->fillRect(dc.ClientRect(), Qt::blue);
        dc->fillRect(QRect(2, 2, 4, 4), Qt::red);
    }
};

}  // namespace

TEST(MemDC, DrawingReachesTheWidgetWhenTheContextEnds) {
    Painted widget;
    widget.resize(20, 10);
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(widget.valid);
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(19, 9), qRgb(0, 0, 255));
    EXPECT_EQ(widget.buffer.size(), QSize(20, 10));
}

TEST(MemDC, BufferFollowsTheWidgetsSize) {
    Painted widget;
    widget.resize(20, 10);
    widget.grab();
    widget.resize(30, 5);
    const QImage image = widget.grab().toImage();
    // Both dimensions follow the new size, including the height shrinking from 10 to 5.
    EXPECT_EQ(widget.buffer.size(), QSize(30, 5));
    EXPECT_EQ(image.size(), QSize(30, 5));
}

TEST(MemDC, NothingToPaintOnAnEmptyWidget) {
    Painted widget;
    widget.resize(0, 0);
    widget.grab();
    // A zero-size widget gives a context that is not valid.
    EXPECT_FALSE(widget.valid);
}
