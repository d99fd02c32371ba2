// The absolute difference section: the reference choice, Capture, and the two thresholds of
// the slider with the chart's markers.
#include "DialogTestSupport.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "RawImageManager.h"
#include "SettingDialogs.h"
#include "StandInHost.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using standin::Harness;

namespace {

class AbsDiffTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        h.Module().MainDialog->show();
        QTest::mouseClick(h.Module().MainDialog->AlgorithmMoreButton, Qt::LeftButton);
        h.Module().MainDialog->AlgorithmList->setFocus();
        QTest::keyClick(h.Module().MainDialog->AlgorithmList, Qt::Key_Down);
    }
    CAbsDiffSettingDlg* section() { return h.Module().MainDialog->AbsDiffDialog; }

    Harness h;
};

}  // namespace

TEST_F(AbsDiffTest, TheReferenceRadiosChooseTheReferenceAndEnableCapture) {
    ASSERT_TRUE(section()->isVisible());
    EXPECT_FALSE(h.Module().RefByPrevious) << "the stored default";
    EXPECT_TRUE(section()->UseConstantButton->isChecked());
    EXPECT_TRUE(section()->CaptureButton->isEnabled());
    dialog_test::Picture(section(), "abs-diff-section");

    h.Module().ResetPreviousImage = false;
    QTest::mouseClick(section()->UseConstantButton, Qt::LeftButton);
    EXPECT_FALSE(h.Module().RefByPrevious);
    EXPECT_EQ(section()->ReferenceIndex, 1);
    EXPECT_TRUE(section()->CaptureButton->isEnabled());
    EXPECT_TRUE(h.Module().ResetPreviousImage);

    h.Module().ResetPreviousImage = false;
    QTest::mouseClick(section()->UsePreviousButton, Qt::LeftButton);
    EXPECT_TRUE(h.Module().RefByPrevious);
    EXPECT_FALSE(section()->CaptureButton->isEnabled());
    EXPECT_TRUE(h.Module().ResetPreviousImage);
}

TEST_F(AbsDiffTest, CaptureAsksForTheNextFrameAsReference) {
    QTest::mouseClick(section()->UseConstantButton, Qt::LeftButton);
    h.Module().ReferenceImage->captured = true;
    QTest::mouseClick(section()->CaptureButton, Qt::LeftButton);
    EXPECT_FALSE(h.Module().ReferenceImage->captured);
}

TEST_F(AbsDiffTest, EverythingStaysUsableWhileDetecting) {
    QTest::mouseClick(h.Module().MainDialog->DetectButton, Qt::LeftButton);
    EXPECT_TRUE(section()->UsePreviousButton->isEnabled());
    EXPECT_TRUE(section()->UseConstantButton->isEnabled());
    QTest::mouseClick(section()->UseConstantButton, Qt::LeftButton);
    EXPECT_TRUE(section()->CaptureButton->isEnabled());
}

TEST_F(AbsDiffTest, RefreshSetsTheMarkersFromTheSettingsWithoutChangingThem) {
    h.Module().MonitorThresholdRelate = 12.34;
    h.Module().AbsDiffThreshold = 42.0;
    h.Module().RefByPrevious = false;
    h.Module().MainDialog->RefreshFromModule();
    EXPECT_EQ(h.Module().MonitorThresholdRelate, 12.34);
    EXPECT_EQ(h.Module().AbsDiffThreshold, 42.0);
    EXPECT_DOUBLE_EQ(section()->GetThreshold(1), 58.0);
    EXPECT_NEAR(section()->GetThreshold(0), 87.66, 1e-9);
    EXPECT_TRUE(section()->UseConstantButton->isChecked());
    EXPECT_TRUE(section()->CaptureButton->isEnabled());
}

TEST_F(AbsDiffTest, ValuesGoToTheirSeriesAndOthersAreIgnored) {
    section()->AddValue(10.0, 0);
    section()->AddValue(20.0, 1);
    section()->AddValue(30.0, 2);
    ASSERT_EQ(section()->Values(0).size(), 1);
    EXPECT_DOUBLE_EQ(section()->Values(0).back(), 10.0);
    ASSERT_EQ(section()->Values(1).size(), 1);
    EXPECT_DOUBLE_EQ(section()->Values(1).back(), 20.0);
    EXPECT_TRUE(section()->Values(2).isEmpty());
}
