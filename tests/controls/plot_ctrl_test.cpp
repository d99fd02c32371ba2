/*
 * Builds a plot control with fixed percent bounds and two series, then checks series ids, layout,
 * where traces and markers are drawn, and how values from another thread reach the chart. The
 * control keeps two images, a grid layer and a trace layer, and the visible pixels are made from
 * both. Expected rows come from the PlotGeometry helpers. On the GUI thread SetPlotValue draws at
 * once and scrolls the traces left. Values sent from a worker thread show up only after a later
 * timer tick.
 */
#include "controls/PlotCtrl.h"

#include "controls/PlotGeometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <limits>
#include <thread>

using controls::Edges;

namespace {

constexpr uint32_t Yellow = 0x00FFFF;  // colour values: red in byte 0
constexpr uint32_t Cyan = 0xFFFF00;
const QRgb YellowRgb = qRgb(255, 255, 0);
const QRgb CyanRgb = qRgb(0, 255, 255);
// An untouched trace layer pixel reads as Black.
const QRgb Black = qRgb(0, 0, 0);

// A chart set up the way the absolute difference dialog sets its own: percent bounds with one
// decimal, a green grid, and the "ROI[%]" and "Mean Gray[%]" series.
class PlotCtrlTest : public ::testing::Test {
protected:
    PlotCtrlTest() {
        // PixelsPerUnit is a plain field, so it is set from PlotHeight after sizing.
        // DrawBackground then paints the grid for these bounds before the series are added.
        chart.resize(300, 150);
        chart.MinValue = 0.0;
        chart.MaxValue = 100.0;
        chart.ValueRange = 100.0;
        chart.PixelsPerUnit = chart.PlotHeight() / 100.0;
        chart.Precision = 1;
        chart.GridColor = 0x00C000;
        chart.DrawBackground();
        roi = chart.AddPlot(QStringLiteral("Frames"), QStringLiteral("ROI[%]"), Yellow);
        meanGray = chart.AddPlot(QStringLiteral("Frames"), QStringLiteral("Mean Gray[%]"), Cyan);
    }

    // The chart as the user sees it, in client coordinates (inside the sunken frame).
    QImage Client() {
        // grab() renders the whole widget including its frame. Copying contentsRect gives
        // coordinates that match PlotRect and the two layers.
        const QImage whole = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return whole.copy(chart.contentsRect());
    }

    int RowOf(double value) {
        // The dereference assumes a finite value, since ValueToRow gives no row for NaN or
        // infinity.
        return *controls::plot::ValueToRow(value, chart.PlotRect().bottom, chart.MinValue, chart.PixelsPerUnit);
    }

    CPlotCtrl chart;
    int roi = -1;
    int meanGray = -1;
};

// Columns of `image` in which a pixel leans to `color` (text is antialiased, so only the hue counts).
std::pair<int, int> ColumnsWithHue(const QImage& image, const QRect& area, bool yellow) {
    // Both stay -1 when no pixel in the area matches.
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The thresholds let antialiased edges count. Yellow needs red and green high and blue
            // low; cyan needs green and blue high and red low.
            const bool hit = yellow ? (c.red() > 64 && c.green() > 64 && c.blue() < 32)
                                    : (c.red() < 32 && c.green() > 64 && c.blue() > 64);
            if (!hit) continue;
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

}  // namespace

TEST_F(PlotCtrlTest, SeriesGetIdsInTheOrderOfAdding) {
    // Ids follow the order of AddPlot, and Plot(2), one past the last series, is null.
    EXPECT_EQ(roi, 0);
    EXPECT_EQ(meanGray, 1);
    ASSERT_NE(chart.Plot(1), nullptr);
    EXPECT_EQ(chart.Plot(1)->YLabel, QStringLiteral("Mean Gray[%]"));
    EXPECT_EQ(chart.Plot(2), nullptr);
}

TEST_F(PlotCtrlTest, PlotAreaStartsAfterTheBoundLabels) {
    // Left 42 is the BoundLabelWidth for 0 to 100 at one decimal, and right is the client width
    // less 6. The height, 130 - 8 = 122, gives 1.22 pixels per unit.
    EXPECT_EQ(chart.PlotRect(), (Edges{42, 8, 290, 130}));
    EXPECT_DOUBLE_EQ(chart.PixelsPerUnit, 1.22);
}

TEST_F(PlotCtrlTest, SecondYLabelIsRightOfTheFirstByItsHeightAndTwo) {
    const QImage image = Client();
    // The strip stops 4 pixels short of the plot's left edge, so no trace pixels are counted.
    const QRect labels(0, 0, chart.PlotRect().left - 4, image.height());
    const auto [yellowFirst, yellowLast] = ColumnsWithHue(image, labels, true);
    const auto [cyanFirst, cyanLast] = ColumnsWithHue(image, labels, false);
    // A 12-pixel Arial line height sets the bands. The first label must fit from column 4 to 4
    // plus that height, and the second starts 2 columns after the first band.
    const int height = QFontMetrics([] {
                           QFont f(QStringLiteral("Arial"));
                           f.setPixelSize(12);
                           return f;
                       }())
                           .height();
    EXPECT_GE(yellowFirst, 4);
    EXPECT_LT(yellowLast, 4 + height);
    EXPECT_GE(cyanFirst, 4 + height + 2);
    EXPECT_LT(cyanLast, 4 + 2 * height + 2);
}

TEST_F(PlotCtrlTest, TraceIsDrawnInTheSeriesColourAtTheValuesRow) {
    // Forty equal values give a flat trace that reaches well past right - 20.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(chart.SetPlotValue(50.0, roi));
    const QImage image = Client();
    const int row = RowOf(50.0);
    const int x = chart.PlotRect().right - 20;
    EXPECT_EQ(image.pixel(x, row), YellowRgb);
    // Away from the trace, the visible pixel is the bitwise OR of the trace and grid layers at
    // that point.
    EXPECT_EQ(image.pixel(x, row - 3), chart.TraceLayer().pixel(x, row - 3) | chart.GridLayer().pixel(x, row - 3));
}

TEST_F(PlotCtrlTest, TracesScrollLeftByTheStepPerValue) {
    chart.SetPlotValue(80.0, roi);
    chart.SetPlotValue(80.0, roi);  // a flat segment at 80 at the right edge
    for (int i = 0; i < 10; ++i) chart.SetPlotValue(20.0, roi);
    // 10 more values moved the flat part 20 columns to the left.
    const int right = chart.PlotRect().right;
    // Each value scrolls the traces by 2 columns, since 10 values moved the flat part by 20.
    // Column right - 1 now holds the 20 segment and no 80.
    EXPECT_EQ(chart.TraceLayer().pixel(right - 1 - 20, RowOf(80.0)), YellowRgb);
    EXPECT_EQ(chart.TraceLayer().pixel(right - 1, RowOf(20.0)), YellowRgb);
    EXPECT_EQ(chart.TraceLayer().pixel(right - 1, RowOf(80.0)), Black);
}

TEST_F(PlotCtrlTest, UnknownIdIsRefusedAndDrawsNothing) {
    const QImage before = chart.TraceLayer();
    // Id 2 is one past the last series and -1 is negative. Both are refused, and the trace layer
    // stays unchanged.
    EXPECT_FALSE(chart.SetPlotValue(50.0, 2));
    EXPECT_FALSE(chart.SetPlotValue(50.0, -1));
    EXPECT_EQ(chart.TraceLayer(), before);
}

TEST_F(PlotCtrlTest, MarkerLineIsDrawnAtItsOffsetBelowThePlotTop) {
    // Marker is an offset below the plot top, not a value on the scale, so 58 lands on row top +
    // 58.
    chart.Plot(meanGray)->Marker = 100.0 - 42.0;
    const QImage image = Client();
    const int row = chart.PlotRect().top + 58;
    for (int x : {chart.PlotRect().left + 1, chart.PlotRect().left + 100, chart.PlotRect().right})
        EXPECT_EQ(image.pixel(x, row), CyanRgb) << x;
    // The row below and the row two above show no cyan, which keeps the line thin.
    EXPECT_NE(image.pixel(chart.PlotRect().left + 100, row + 1), CyanRgb);
    EXPECT_NE(image.pixel(chart.PlotRect().left + 100, row - 2), CyanRgb);
}

TEST_F(PlotCtrlTest, ValuesBeyondTheRangeDrawNothingOutsideTheFrame) {
    // Runs of five values each: out of range, huge in both signs, then back inside.
    for (double value : {150.0, -50.0, 150.0, 1e12, -1e12, 50.0})
        for (int i = 0; i < 5; ++i) chart.SetPlotValue(value, roi);
    const QImage& trace = chart.TraceLayer();
    const Edges plot = chart.PlotRect();
    for (int y = 0; y < trace.height(); ++y) {
        for (int x = 0; x < trace.width(); ++x) {
            // The interior leaves out the left and top edges and takes in the right and bottom.
            const bool inside = x > plot.left && x <= plot.right && y > plot.top && y <= plot.bottom;
            if (!inside) {
                ASSERT_EQ(trace.pixel(x, y), Black) << x << "," << y;
            }
        }
    }
}

TEST_F(PlotCtrlTest, WhatTheUserSeesOutsideThePlotAreaIsTheGridLayerOnly) {
    chart.Plot(roi)->Marker = 50.0;
    chart.Plot(meanGray)->Marker = 20.0;
    for (double value : {150.0, -50.0, 1e9, -1e9, 100.0, 0.0})
        for (int i = 0; i < 5; ++i) chart.SetPlotValue(value, i % 2 == 0 ? roi : meanGray);
    const QImage image = Client();
    const QImage& grid = chart.GridLayer();
    const Edges plot = chart.PlotRect();
    int differences = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = x > plot.left && x <= plot.right && y > plot.top && y <= plot.bottom;
            // Any pixel outside the interior that differs from the grid layer counts, so markers
            // and clipped traces have to stay inside.
            differences += !inside && image.pixel(x, y) != grid.pixel(x, y);
        }
    EXPECT_EQ(differences, 0);
}

TEST_F(PlotCtrlTest, NaNAndInfiniteValuesLeaveAGap) {
    chart.SetPlotValue(50.0, roi);
    // NaN and infinity have no row, so the segments reaching them are not drawn.
    chart.SetPlotValue(std::nan(""), roi);
    chart.SetPlotValue(std::numeric_limits<double>::infinity(), roi);
    chart.SetPlotValue(50.0, roi);
    chart.SetPlotValue(50.0, roi);
    const QImage& trace = chart.TraceLayer();
    const int right = chart.PlotRect().right;
    EXPECT_EQ(trace.pixel(right - 1, RowOf(50.0)), YellowRgb);
    EXPECT_EQ(trace.pixel(right - 5, RowOf(50.0)), Black);  // the two segments next to NaN and infinity
    Client();                                               // and the paint copes
}

TEST_F(PlotCtrlTest, ValuesFromAWorkerThreadAppearAfterATick) {
    bool refused = true;
    std::thread worker([&] {
        // Off the GUI thread the value is queued instead of drawn, yet an unknown id such as 7 is
        // still refused at once.
        for (int i = 0; i < 200; ++i) chart.SetPlotValue(30.0, meanGray);
        refused = !chart.SetPlotValue(30.0, 7);
    });
    worker.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(chart.TraceLayer().pixel(chart.PlotRect().right - 1, RowOf(30.0)), Black);  // not yet applied
    // Waiting three feed intervals gives the timer room to apply the queue before the grab.
    QTest::qWait(3 * CPlotCtrl::FeedInterval);
    EXPECT_EQ(Client().pixel(chart.PlotRect().right - 1, RowOf(30.0)), CyanRgb);
}

TEST_F(PlotCtrlTest, RemoveAllPlotsDropsQueuedValues) {
    // One value is queued from another thread, then dropped with its series before any tick.
    std::thread worker([&] { chart.SetPlotValue(30.0, roi); });
    worker.join();
    chart.RemoveAllPlots();
    EXPECT_EQ(chart.PlotCount(), 0);
    // Applying after the removal draws nothing. Ids then start again at 0 for the next series.
    chart.ApplyQueuedValues();
    EXPECT_FALSE(chart.SetPlotValue(30.0, roi));
    EXPECT_EQ(chart.AddPlot(QStringLiteral("Frames"), QStringLiteral("ROI[%]"), Yellow), 0);
}

TEST_F(PlotCtrlTest, LayersFollowTheWindowWhenItGrowsOrShrinks) {
    // Resizing rebuilds both layers at the new client size and moves the plot's right edge.
    // PixelsPerUnit does not follow by itself, so it is set again from the new PlotHeight.
    chart.resize(400, 200);
    EXPECT_EQ(chart.GridLayer().size(), chart.contentsRect().size());
    EXPECT_EQ(chart.TraceLayer().size(), chart.contentsRect().size());
    EXPECT_EQ(chart.PlotRect().right, chart.contentsRect().width() - 6);
    chart.PixelsPerUnit = chart.PlotHeight() / 100.0;
    chart.SetPlotValue(50.0, roi);
    chart.SetPlotValue(50.0, roi);
    EXPECT_EQ(Client().pixel(chart.PlotRect().right - 1, RowOf(50.0)), YellowRgb);
    // The grab after shrinking checks that painting copes with the smaller layers.
    chart.resize(120, 60);
    EXPECT_EQ(chart.GridLayer().size(), chart.contentsRect().size());
    Client();
}

TEST(PlotCtrl, TinyAndEmptyChartsPaintWithoutHarm) {
    // The sizes are zero, one smaller than the plot margins, and a small one. A scroll step of
    // 1000 columns is wider than any of these layers.
    for (const QSize size : {QSize(0, 0), QSize(4, 4), QSize(30, 20)}) {
        CPlotCtrl chart;
        chart.resize(size);
        // With no series, id 0 is refused; after AddPlot the same id is accepted.
        EXPECT_FALSE(chart.SetPlotValue(1.0, 0));
        chart.AddPlot(QStringLiteral("x"), QStringLiteral("y"), Yellow);
        chart.ScrollStep = 1000;
        EXPECT_TRUE(chart.SetPlotValue(1.0, 0));
        chart.grab();
    }
}
