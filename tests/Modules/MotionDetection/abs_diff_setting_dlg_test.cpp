// The absolute difference section: the reference choice, Capture, and the two thresholds of
// the slider with the chart's markers.
#include "AbsDiffSettingDlg.h"
#include "DialogTestSupport.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "RawImageManager.h"
#include "StandInHost.h"
#include "controls/EditIntervalDlg.h"
#include "controls/MultiThumbSlider.h"
#include "controls/PlotCtrl.h"

#include <cmath>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using standin::Harness;

namespace {

// Starts one module and shows its main dialog. It then opens the algorithm section with its More
// button and presses Down in the algorithm list, after which the section's checks expect the
// absolute difference section to be visible.
class AbsDiffTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        h.Module().MainDialog->show();
        QTest::mouseClick(h.Module().MainDialog->AlgorithmMoreButton, Qt::LeftButton);
        // The list needs the focus so that the Down key press reaches it.
        h.Module().MainDialog->AlgorithmList->setFocus();
        QTest::keyClick(h.Module().MainDialog->AlgorithmList, Qt::Key_Down);
    }
    CAbsDiffSettingDlg* section() { return h.Module().MainDialog->AbsDiffDialog; }
    CMultiThumbSlider* slider() { return section()->ThresholdSlider; }
    // Looks the thumb up by its Index field rather than by its position in the slider's list;
    // gives nullptr when none matches.
    CThumb* ThumbWithIndex(int index) {
        for (int i = 0; i < slider()->ThumbCount(); ++i)
            if (slider()->Thumb(i)->Index == index) return slider()->Thumb(i);
        return nullptr;
    }
    // The point on the slider's axis whose value is nearest to `value`.
    QPoint PointFor(const CThumb& thumb, float value) {
        // Scans every row of the slider at the thumb's centre column. The strict comparison keeps
        // the earliest row among equally close ones.
        const int x = thumb.Rects[0].ToQRect().center().x();
        QPoint best(x, 0);
        for (int y = 0; y < slider()->height(); ++y)
            if (std::abs(slider()->ValueAt(QPoint(x, y)) - value) < std::abs(slider()->ValueAt(best) - value))
                best = QPoint(x, y);
        return best;
    }
    // Drags thumb `index` with the mouse to the point nearest to `value`; the value reached.
    float Drag(int index, float value) {
        CThumb* thumb = ThumbWithIndex(index);
        const QPoint from = thumb->Rects[0].ToQRect().center();
        const QPoint to = PointFor(*thumb, value);
        QTest::mousePress(slider(), Qt::LeftButton, {}, from);
        // An intermediate move halfway in y comes before the final one, so the slider sees motion
        // while the button is held.
        QTest::mouseMove(slider(), QPoint(to.x(), (from.y() + to.y()) / 2));
        QTest::mouseMove(slider(), to);
        // The value is read at the target point before release, so callers can compare it with
        // what the release stored.
        const float reached = slider()->ValueAt(to);
        QTest::mouseRelease(slider(), Qt::LeftButton, {}, to);
        return reached;
    }

    Harness h;
};

}  // namespace

TEST_F(AbsDiffTest, TheReferenceRadiosChooseTheReferenceAndEnableCapture) {
    ASSERT_TRUE(section()->isVisible());
    EXPECT_FALSE(h.Module().RefByPrevious) << "the stored default";
    EXPECT_TRUE(section()->UseConstantButton->isChecked());
    EXPECT_TRUE(section()->CaptureButton->isEnabled());
    dialog_test::Picture(section(), "abs-diff-section");

    // The flag is cleared first, so the click must set it again for the check to pass.
    h.Module().ResetPreviousImage = false;
    QTest::mouseClick(section()->UseConstantButton, Qt::LeftButton);
    EXPECT_FALSE(h.Module().RefByPrevious);
    // Choosing the constant reference sets ReferenceIndex to 1.
    EXPECT_EQ(section()->ReferenceIndex, 1);
    EXPECT_TRUE(section()->CaptureButton->isEnabled());
    EXPECT_TRUE(h.Module().ResetPreviousImage);

    h.Module().ResetPreviousImage = false;
    QTest::mouseClick(section()->UsePreviousButton, Qt::LeftButton);
    EXPECT_TRUE(h.Module().RefByPrevious);
    // Capture is disabled while the previous frame is the reference.
    EXPECT_FALSE(section()->CaptureButton->isEnabled());
    EXPECT_TRUE(h.Module().ResetPreviousImage);
}

TEST_F(AbsDiffTest, CaptureAsksForTheNextFrameAsReference) {
    QTest::mouseClick(section()->UseConstantButton, Qt::LeftButton);
    // Marking the reference as captured makes the click's effect visible: Capture must clear the
    // flag.
    h.Module().ReferenceImage->captured = true;
    QTest::mouseClick(section()->CaptureButton, Qt::LeftButton);
    EXPECT_FALSE(h.Module().ReferenceImage->captured);
}

TEST_F(AbsDiffTest, EverythingStaysUsableWhileDetecting) {
    // Detection is switched on through the real button before the checks.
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
    // These two checks show that RefreshFromModule only reads the settings and writes nothing
    // back.
    EXPECT_EQ(h.Module().MonitorThresholdRelate, 12.34);
    EXPECT_EQ(h.Module().AbsDiffThreshold, 42.0);
    // GetThreshold gives 100 minus the setting: 100 - 42 = 58 for index 1, and 100 - 12.34 = 87.66
    // for index 0. Index 0 is compared with a tolerance because 12.34 has no exact binary form.
    EXPECT_DOUBLE_EQ(section()->GetThreshold(1), 58.0);
    EXPECT_NEAR(section()->GetThreshold(0), 87.66, 1e-9);
    ASSERT_EQ(slider()->ThumbCount(), 2);
    // Thumb 0 shows MonitorThresholdRelate and thumb 1 shows AbsDiffThreshold, as floats.
    EXPECT_FLOAT_EQ(ThumbWithIndex(0)->Value, 12.34f);
    EXPECT_FLOAT_EQ(ThumbWithIndex(1)->Value, 42.0f);
    EXPECT_TRUE(section()->UseConstantButton->isChecked());
    EXPECT_TRUE(section()->CaptureButton->isEnabled());
}

TEST_F(AbsDiffTest, ValuesGoToTheirSeriesAndOthersAreIgnored) {
    section()->AddValue(10.0, 0);
    section()->AddValue(20.0, 1);
    // The chart has no series 2, so this value is dropped and no series grows.
    section()->AddValue(30.0, 2);
    ASSERT_EQ(section()->Values(0).size(), 1);
    EXPECT_DOUBLE_EQ(section()->Values(0).back(), 10.0);
    ASSERT_EQ(section()->Values(1).size(), 1);
    EXPECT_DOUBLE_EQ(section()->Values(1).back(), 20.0);
    EXPECT_TRUE(section()->Values(2).isEmpty());
}

TEST_F(AbsDiffTest, DraggingTheMeanGrayThumbSetsThresholdMarkerAndDetector) {
    ASSERT_NE(slider(), nullptr);
    ASSERT_EQ(slider()->ThumbCount(), 2);
    const float reached = Drag(1, 42.0f);
    // The slider may not reach 42 exactly, so a 1-point difference is allowed, and the later
    // checks use the reached value.
    EXPECT_NEAR(reached, 42.0f, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(h.Module().AbsDiffThreshold.load()), reached);
    // The mean gray marker sits at 100 minus the threshold; a threshold of 42 puts it at 58.
    EXPECT_DOUBLE_EQ(section()->Chart->Plot(section()->MeanGraySeries)->Marker, 100.0 - h.Module().AbsDiffThreshold);
    EXPECT_DOUBLE_EQ(h.Module().Display->Detector.GetThresholdValue(), h.Module().AbsDiffThreshold);
    dialog_test::Picture(h.Module().MainDialog, "main-dialog-abs-diff-dragged");
}

TEST_F(AbsDiffTest, DraggingTheRoiThumbSetsTheShareOfTheRoi) {
    h.Module().MonitorThresholdRelate = 30.0;
    h.Module().AbsDiffThreshold = 60.0;
    h.Module().MainDialog->RefreshFromModule();
    // The detector's threshold is taken before the drag, because dragging the ROI thumb must leave
    // it untouched.
    const double detectorBefore = h.Module().Display->Detector.GetThresholdValue();
    const float reached = Drag(0, 10.0f);
    EXPECT_NEAR(reached, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(h.Module().MonitorThresholdRelate.load()), reached);
    EXPECT_DOUBLE_EQ(section()->GetThreshold(0), 100.0 - h.Module().MonitorThresholdRelate);
    EXPECT_DOUBLE_EQ(h.Module().Display->Detector.GetThresholdValue(), detectorBefore);
}

TEST_F(AbsDiffTest, AValueTypedIntoTheValueDialogIsStoredLikeTheEndOfADrag) {
    // The runner stands in for the modal value dialog. It checks the offered range 0 to 100,
    // enters 33.5 and accepts, so no window opens.
    slider()->SetValueDialogRunner([](CEditIntervalDlg& dialog) {
        EXPECT_FLOAT_EQ(dialog.Minimum, 0.0f);
        EXPECT_FLOAT_EQ(dialog.Maximum, 100.0f);
        dialog.Value = 33.5f;
        return static_cast<int>(QDialog::Accepted);
    });
    const QPoint at = ThumbWithIndex(1)->Rects[0].ToQRect().center();
    // A right click on thumb 1 opens the value dialog through the runner.
    QTest::mouseClick(slider(), Qt::RightButton, {}, at);
    EXPECT_DOUBLE_EQ(h.Module().AbsDiffThreshold, 33.5);
    EXPECT_DOUBLE_EQ(h.Module().Display->Detector.GetThresholdValue(), 33.5) << "thumb and detector agree";
    // 100 - 33.5 = 66.5.
    EXPECT_DOUBLE_EQ(section()->GetThreshold(1), 66.5);
}

TEST_F(AbsDiffTest, TheToolTipShowsTheThumbValueWithOneDecimal) {
    EXPECT_EQ(CAbsDiffSettingDlg::ToolTipOf(42.0f), "42.0%");
    // 7.26 rounds to one decimal as 7.3.
    EXPECT_EQ(CAbsDiffSettingDlg::ToolTipOf(7.26f), "7.3%");
    EXPECT_EQ(CAbsDiffSettingDlg::ToolTipOf(100.0f), "100.0%");
}

TEST_F(AbsDiffTest, TheChartHasItsTwoSeriesInTheirColours) {
    ASSERT_NE(section()->Chart, nullptr);
    EXPECT_EQ(section()->RoiSeries, 0);
    EXPECT_EQ(section()->MeanGraySeries, 1);
    EXPECT_EQ(section()->Chart->Plot(0)->YLabel, "ROI[%]");
    EXPECT_EQ(section()->Chart->Plot(0)->Color, 0x00FFFFu);
    EXPECT_EQ(section()->Chart->Plot(1)->YLabel, "Mean Gray[%]");
    EXPECT_EQ(section()->Chart->Plot(1)->Color, 0xFFFF00u);
    EXPECT_EQ(section()->Chart->Plot(1)->XLabel, "Frames");
    const QRect chart = section()->Chart->geometry();
    // The slider's left edge is at the chart's right edge, and its top is 2 pixels above the
    // chart's top.
    EXPECT_EQ(slider()->x(), chart.x() + chart.width()) << "the slider starts at the chart's right edge";
    EXPECT_EQ(slider()->y(), chart.y() - 2);
}

TEST_F(AbsDiffTest, MovingTheThumbWhileDetectingChangesTheNextFramesThreshold) {
    QTest::mouseClick(h.Module().MainDialog->DetectButton, Qt::LeftButton);
    const float reached = Drag(1, 20.0f);
    // With detection on, the drag reaches the detector at once, not only after detection stops.
    EXPECT_DOUBLE_EQ(h.Module().Display->Detector.GetThresholdValue(), static_cast<double>(reached));
}
