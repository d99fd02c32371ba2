// The mean gray section: "Event When", the threshold trackbar (top 100 %, 0.1 % steps) and the
// chart fed from the detection worker.
#include "DialogTestSupport.h"
#include "MeanGraySettingDlg.h"
#include "MotionDetectionDlg.h"
#include "StandInHost.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <thread>
#include "controls/Label.h"

using standin::Harness;

namespace {

// Shows the main dialog and clicks AlgorithmMoreButton before each test. Press focuses the
// trackbar so that the simulated key clicks reach it.
class MeanGrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        h.Module().MainDialog->show();
        QTest::mouseClick(h.Module().MainDialog->AlgorithmMoreButton, Qt::LeftButton);
    }
    CMeanGraySettingDlg* section() { return h.Module().MainDialog->MeanGrayDialog; }
    QSlider* trackbar() { return section()->ThresholdSlider; }
    void Press(Qt::Key key, int times = 1) {
        trackbar()->setFocus();
        for (int i = 0; i < times; ++i) QTest::keyClick(trackbar(), key);
    }

    Harness h;
};

}  // namespace

// The trackbar runs from 0 to 1000 with position = (100 - percent) × 10, so the stored 50.0 % sits
// at 500.
TEST_F(MeanGrayTest, StartsWithItsEntriesLabelsAndRange) {
    ASSERT_EQ(section()->EventWhenList->count(), 2);
    EXPECT_EQ(section()->EventWhenList->itemText(0), "Above Threshold");
    EXPECT_EQ(section()->EventWhenList->itemText(1), "Below Threshold");
    EXPECT_EQ(section()->MeanGrayLabel->text(), "Mean Gray");
    EXPECT_EQ(section()->FramesLabel->text(), "Frames");
    EXPECT_EQ(trackbar()->minimum(), 0);
    EXPECT_EQ(trackbar()->maximum(), 1000);
    EXPECT_EQ(trackbar()->value(), 500) << "MaxGrayLevel 50.0";
    EXPECT_EQ(section()->ThresholdText->text(), "50.0%");
    dialog_test::Picture(section(), "mean-gray-section");
}

// The rows run in order on one trackbar, each starting where the previous row left it. End puts it
// at 1000 (0 %), PageUp moves 100 positions to 900 (10.0 %), five Up steps go to 895 (10.5 %), and
// Down goes back to 896 (10.4 %).
TEST_F(MeanGrayTest, TheTrackbarSetsTheThresholdInTenthsFromTheTop) {
    struct Row {
        const char* name;
        Qt::Key key;
        int times;
        double percent;
        const char* shown;
    };
    const Row rows[] = {
        {"top", Qt::Key_Home, 1, 100.0, "100.0%"},
        {"bottom", Qt::Key_End, 1, 0.0, "0.0%"},
        {"one page up from the bottom", Qt::Key_PageUp, 1, 10.0, "10.0%"},
        {"five steps up", Qt::Key_Up, 5, 10.5, "10.5%"},
        {"one step down", Qt::Key_Down, 1, 10.4, "10.4%"},
    };
    for (const Row& row : rows) {
        Press(row.key, row.times);
        EXPECT_DOUBLE_EQ(h.Module().MaxGrayLevel, row.percent) << row.name;
        EXPECT_DOUBLE_EQ(section()->GetThreshold(0), row.percent) << row.name;
        EXPECT_EQ(section()->ThresholdText->text(), row.shown) << row.name;
    }
}

// PositionOf rounds and clamps to 0..1000. 12.34 gives (100 - 12.34) × 10 = 876.6, rounded to 877,
// and 50.5 gives 495. Anything above 100 % gives 0 and anything below 0 % gives 1000.
TEST(MeanGrayPosition, MapsPercentAndPositionBothWays) {
    struct Row {
        double percent;
        int position;
    };
    const Row toPosition[] = {{50.0, 500}, {12.34, 877}, {100.0, 0},       {0.0, 1000},   {50.5, 495},
                              {6553.5, 0}, {-3.0, 1000}, {429496729.5, 0}, {-1e300, 1000}};
    for (const Row& row : toPosition)
        EXPECT_EQ(CMeanGraySettingDlg::PositionOf(row.percent), row.position) << row.percent;
    EXPECT_DOUBLE_EQ(CMeanGraySettingDlg::PercentOf(0), 100.0);
    EXPECT_DOUBLE_EQ(CMeanGraySettingDlg::PercentOf(1000), 0.0);
    EXPECT_DOUBLE_EQ(CMeanGraySettingDlg::PercentOf(495), 50.5);
}

// Refresh moves the thumb to 877 but keeps the stored 12.34; only the text is rounded to one
// decimal.
TEST_F(MeanGrayTest, RefreshPlacesTheTrackbarWithoutWritingTheSetting) {
    h.Module().MaxGrayLevel = 12.34;
    h.Module().MainDialog->RefreshFromModule();
    EXPECT_EQ(trackbar()->value(), 877);
    EXPECT_EQ(h.Module().MaxGrayLevel, 12.34) << "not 12.3";
    EXPECT_EQ(section()->ThresholdText->text(), "12.3%");
    EXPECT_DOUBLE_EQ(section()->GetThreshold(0), 12.34);
}

TEST_F(MeanGrayTest, AStoredLevelBeyondTheScalePutsTheThumbAtItsEndAndIsKept) {
    h.Module().MaxGrayLevel = 429496729.5;  // the largest tenths the profile can hold
    h.Module().MainDialog->RefreshFromModule();
    EXPECT_EQ(trackbar()->value(), 0);
    EXPECT_EQ(h.Module().MaxGrayLevel, 429496729.5);
}

// Down selects 'Below Threshold' (index 1). Once Detect is clicked the list is disabled, while the
// trackbar stays usable.
TEST_F(MeanGrayTest, EventWhenWritesTheSettingAndLocksWhileDetecting) {
    section()->EventWhenList->setFocus();
    QTest::keyClick(section()->EventWhenList, Qt::Key_Down);
    EXPECT_EQ(h.Module().MonitorGrayType, 1);
    QTest::mouseClick(h.Module().MainDialog->DetectButton, Qt::LeftButton);
    EXPECT_FALSE(section()->EventWhenList->isEnabled());
    EXPECT_TRUE(trackbar()->isEnabled());
}

// AddValue is called from a plain std::thread. After the join, the ten values 0, 10, ..., 90 must
// all be in series 0.
TEST_F(MeanGrayTest, ValuesFromAnotherThreadReachTheChart) {
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i) section()->AddValue(i * 10.0, 7);
    });
    worker.join();
    const QList<double> values = section()->Values(0);
    ASSERT_EQ(values.size(), 10);
    EXPECT_DOUBLE_EQ(values.back(), 90.0);
}

// A flat frame of 102 is 40 % of full gray, below the 50 % threshold, so nothing records. After
// End sets 0 %, the same frame is above the threshold and recording starts.
TEST_F(MeanGrayTest, MovingTheTrackbarWhileDetectingChangesTheNextFramesThreshold) {
    h.Module().TriggerType = 1;  // "Record Start"
    QTest::mouseClick(h.Module().MainDialog->DetectButton, Qt::LeftButton);
    standin::Frame frame(standin::MakeFrame(64, 48, 102));  // 40 % of full gray
    h.FireAndMeasure(frame.get());
    EXPECT_FALSE(h.Ws().recording) << "40 % is not above 50 %";
    Press(Qt::Key_End);  // 0 %
    h.FireAndMeasure(frame.get());
    EXPECT_TRUE(h.Ws().recording);
}
