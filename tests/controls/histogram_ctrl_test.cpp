#include "controls/HistogramCtrl.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <thread>

namespace {

const QRgb Face = qRgb(0, 0, 0);
const QRgb Bar = qRgb(0, 192, 0);
const QRgb ThresholdLine = qRgb(192, 0, 0);

// The mean gray dialog's chart: labels at the left, newest bar at the right, full scale 100,
// black face, green bars, red threshold; 200 by 100 pixels, so H = 98 and the bottom is row 100.
class HistogramCtrlTest : public ::testing::Test {
protected:
    HistogramCtrlTest() {
        chart.resize(200, 100);
        chart.SetLabelsLeft(true);
        chart.SetNewestLeft(false);
        chart.SetFullScale(100.0);
        chart.SetFaceColor(0x000000);
        chart.SetBarColor(0x00C000);
        chart.SetThresholdColor(0x0000C0);
        chart.SetThreshold(-1.0);
    }

    QImage Shot() { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Height of the bar whose left column is x: the rows of bar colour counted from the bottom.
    static int BarHeightAt(const QImage& image, int x) {
        int height = 0;
        while (height < image.height() && image.pixel(x, image.height() - 1 - height) == Bar) ++height;
        return height;
    }

    CHistogramCtrl chart;
};

}  // namespace

TEST_F(HistogramCtrlTest, BarsHaveTheirValuesHeightsNewestAtTheRight) {
    for (double value : {100.0, 25.0, 50.0}) chart.PushValue(value);
    const QImage image = Shot();
    EXPECT_EQ(BarHeightAt(image, 198), 49);  // newest: 50
    EXPECT_EQ(BarHeightAt(image, 199), 49);
    EXPECT_EQ(BarHeightAt(image, 195), 24);  // 25
    EXPECT_EQ(BarHeightAt(image, 192), 98);  // 100
    EXPECT_EQ(BarHeightAt(image, 189), 0);   // never pushed: 0
    EXPECT_EQ(image.pixel(197, 99), Face);   // the gap between two bars
    EXPECT_EQ(image.pixel(198, 100 - 49 - 1), Face);
}

TEST_F(HistogramCtrlTest, NewestAtTheLeftStartsAtTheAreasFirstColumns) {
    chart.LabelWidth = 20;
    chart.SetNewestLeft(true);
    chart.PushValue(50.0);
    chart.PushValue(100.0);
    const QImage image = Shot();
    EXPECT_EQ(BarHeightAt(image, 20), 98);
    EXPECT_EQ(BarHeightAt(image, 21), 98);
    EXPECT_EQ(BarHeightAt(image, 23), 49);
    EXPECT_EQ(BarHeightAt(image, 19), 0);  // the label column
}

TEST_F(HistogramCtrlTest, ValuesBeyondTheScaleAreFullOrNoBars) {
    chart.PushValue(250.0);
    chart.PushValue(-5.0);
    const QImage image = Shot();
    EXPECT_EQ(BarHeightAt(image, 198), 0);   // negative: the column is only cleared
    EXPECT_EQ(BarHeightAt(image, 195), 98);  // above full scale: full height
}

TEST_F(HistogramCtrlTest, WriteWrapsToTheStartOfTheRing) {
    const int count = chart.ValueCount();
    ASSERT_GE(count, 200 / 3);  // the screen is wider than the bar area: history never runs out
    for (int i = 1; i < count; ++i) chart.PushValue(i == count - 1 ? 75.0 : 10.0);
    EXPECT_EQ(chart.WritePos(), count - 1);
    chart.PushValue(100.0);
    EXPECT_EQ(chart.WritePos(), 0);
    EXPECT_EQ(chart.Value(0), 100.0);
    const QImage image = Shot();
    EXPECT_EQ(BarHeightAt(image, 198), 98);  // index 0, newest
    EXPECT_EQ(BarHeightAt(image, 195), 73);  // the last index next to it
}

TEST_F(HistogramCtrlTest, ThresholdLineOrNone) {
    auto rowsWithThreshold = [this] {
        const QImage image = Shot();
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(100, y) == ThresholdLine) rows.push_back(y);
        return rows;
    };
    EXPECT_TRUE(rowsWithThreshold().empty());  // -1 hides it
    chart.SetThreshold(50.0);
    EXPECT_EQ(rowsWithThreshold(), (std::vector<int>{50, 51}));
    chart.SetThreshold(0.0);
    EXPECT_EQ(rowsWithThreshold(), (std::vector<int>{99}));  // on the bottom edge: one row shows
}

TEST_F(HistogramCtrlTest, GridShowsInTheGapsAtEveryQuarter) {
    const QImage image = Shot();
    const QRgb grid = qRgb(0, 128, 0);
    for (int row : {76, 51, 27, 2}) EXPECT_EQ(image.pixel(197, row), grid) << row;
    EXPECT_EQ(image.pixel(198, 51), Face);  // bar columns are cleared over it
}

TEST_F(HistogramCtrlTest, FullScaleZeroDrawsNoBarsNoThresholdAndNoGrid) {
    chart.SetThreshold(50.0);
    chart.PushValue(50.0);
    chart.SetFullScale(0.0);
    const QImage image = Shot();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), Face) << x << "," << y;
}

TEST_F(HistogramCtrlTest, ClearValuesEmptiesTheRing) {
    chart.PushValue(50.0);
    chart.ClearValues();
    EXPECT_EQ(chart.WritePos(), 0);
    EXPECT_EQ(chart.Value(1), 0.0);
    EXPECT_EQ(BarHeightAt(Shot(), 198), 0);
}

TEST_F(HistogramCtrlTest, LabelsAreDrawnInTheirColumnInTheButtonTextColour) {
    chart.SetFaceColor(0xFFFFFF);  // the button text is dark
    chart.SetLabel(0, QStringLiteral("100"));
    chart.SetLabel(1, QStringLiteral("0"));
    chart.SetLabels(2, 30);
    const QImage image = Shot();
    int text = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 30; ++x) text += qGray(image.pixel(x, y)) < 100 && image.pixel(x, y) != qRgb(0, 128, 0);
    EXPECT_GT(text, 10);
    for (int y = 0; y < 100; ++y) EXPECT_GT(qGray(image.pixel(40, y)), 100) << y;  // nothing beyond
}

TEST_F(HistogramCtrlTest, ValuesFromAWorkerThreadAppearAfterATick) {
    std::thread worker([this] {
        for (int i = 0; i < 100; ++i) chart.PushValue(80.0);
    });
    worker.join();
    QTest::qWait(3 * CHistogramCtrl::FeedInterval);
    EXPECT_EQ(BarHeightAt(Shot(), 198), 78);
    EXPECT_EQ(chart.WritePos(), 100);
}

TEST(HistogramCtrl, TinySizesPaintWithoutHarm) {
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(3, 2)}) {
        CHistogramCtrl chart;
        chart.resize(size);
        chart.LabelCount = 12;
        chart.LabelWidth = 50;
        chart.PushValue(50.0);
        chart.grab();
    }
}
