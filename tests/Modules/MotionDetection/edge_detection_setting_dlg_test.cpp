// The edge sections: direction list, overlay check box and the two colour swatches.
#include "DialogTestSupport.h"
#include "EdgeDetectionSettingDlg.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "StandInHost.h"
#include "ui/ColorStatic.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

using standin::Harness;

TEST(GrayOf, WeighsRedGreenAndBlueAndTruncates) {
    struct Row {
        uint32_t color;
        uint32_t gray;
    };
    // The colour's low byte is red and its third byte blue, and the top byte is ignored. Single
    // channels weigh 76, 149 and 29. White still gives 255 rather than their sum of 254 because
    // truncation happens once, after weighing.
    const Row rows[] = {
        {0x0000FF, 76}, {0x00FF00, 149}, {0xFF0000, 29}, {0xFFFFFF, 255}, {0x000000, 0}, {0xFF000000, 0},
    };
    // The expected gray is repeated into all three channel bytes.
    for (const Row& row : rows) EXPECT_EQ(GrayOf(row.color), row.gray * 0x010101u) << std::hex << row.color;
}

namespace {

class EdgeSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        // The section is shown so visibility can be checked against it.
        edge()->show();
    }
    CEdgeDetectionSettingDlg* edge() { return h.Module().MainDialog->EdgeDialog; }

    Harness h;
};

}  // namespace

TEST_F(EdgeSectionTest, AnUncheckedOverlayHidesBothSwatches) {
    EXPECT_FALSE(edge()->OverlayCheck->isChecked());
    EXPECT_FALSE(edge()->ColorSwatch->isVisibleTo(edge()));
    EXPECT_FALSE(edge()->GraySwatch->isVisibleTo(edge()));
    EXPECT_FALSE(edge()->ColorSwatch->isEnabled());
    QTest::mouseClick(edge()->OverlayCheck, Qt::LeftButton);
    // Checking the overlay stores it, shows both swatches and enables only the colour swatch. The
    // default colour 255 is pure red here, so the gray swatch shows 76.
    EXPECT_TRUE(h.Module().OverlayColor);
    EXPECT_TRUE(edge()->ColorSwatch->isVisibleTo(edge()));
    EXPECT_TRUE(edge()->ColorSwatch->isEnabled());
    EXPECT_TRUE(edge()->GraySwatch->isVisibleTo(edge()));
    EXPECT_FALSE(edge()->GraySwatch->isEnabled()) << "the gray swatch never opens the chooser";
    EXPECT_EQ(edge()->ColorSwatch->GetColor(), 255u);
    EXPECT_EQ(edge()->GraySwatch->GetColor(), 76u * 0x010101u);
    dialog_test::Picture(edge(), "edge-section");
}

TEST_F(EdgeSectionTest, AColourPickedOnTheSwatchBecomesTheOverlayColour) {
    QTest::mouseClick(edge()->OverlayCheck, Qt::LeftButton);
    // The chooser is replaced by one that always answers green; the double-click opens it, and its
    // result is applied when posted messages are delivered.
    edge()->ColorSwatch->SetColorChooser([](const QColor&) { return QColor(0, 255, 0); });
    QTest::mouseDClick(edge()->ColorSwatch, Qt::LeftButton);
    Harness::DeliverPosted();
    EXPECT_EQ(h.Module().Color, 0x00FF00u);
    EXPECT_EQ(edge()->GraySwatch->GetColor(), 149u * 0x010101u);
}

TEST_F(EdgeSectionTest, ACancelledChooserKeepsTheColour) {
    QTest::mouseClick(edge()->OverlayCheck, Qt::LeftButton);
    // An invalid QColor counts as a cancelled chooser, so the stored 255 stays.
    edge()->ColorSwatch->SetColorChooser([](const QColor&) { return QColor(); });
    QTest::mouseDClick(edge()->ColorSwatch, Qt::LeftButton);
    Harness::DeliverPosted();
    EXPECT_EQ(h.Module().Color, 255u);
}

TEST_F(EdgeSectionTest, TheDirectionListWritesTheSobelMode) {
    edge()->DirectionList->setFocus();
    // End selects the last direction, 2, in both the module and the detector; Up then moves to 1.
    QTest::keyClick(edge()->DirectionList, Qt::Key_End);
    EXPECT_EQ(h.Module().SolbelMode, 2);
    EXPECT_EQ(h.Module().Display->Detector.GetSolbelDetectionMode(), 2);
    QTest::keyClick(edge()->DirectionList, Qt::Key_Up);
    EXPECT_EQ(h.Module().SolbelMode, 1);
}

TEST_F(EdgeSectionTest, AnInvalidStoredDirectionShowsVerticalAndIsKept) {
    // Stored mode 7 has no entry in the list: the list shows "Vertical", but the stored 7 is left
    // alone. Colour 0xFF0000 is pure blue in this layout and gives gray 29.
    h.Module().SolbelMode = 7;
    h.Module().OverlayColor = true;
    h.Module().Color = 0xFF0000;
    h.Module().MainDialog->RefreshFromModule();
    EXPECT_EQ(edge()->DirectionList->currentText(), "Vertical");
    EXPECT_EQ(h.Module().SolbelMode, 7);
    EXPECT_TRUE(edge()->OverlayCheck->isChecked());
    EXPECT_TRUE(edge()->ColorSwatch->isVisibleTo(edge()));
    EXPECT_EQ(edge()->GraySwatch->GetColor(), 29u * 0x010101u);
}

TEST_F(EdgeSectionTest, TheAdaptiveSectionSharesTheOverlayAndHasNoDirection) {
    CAdaptiveEdgeDetectionSetting* adaptive = h.Module().MainDialog->AdaptiveEdgeDialog;
    adaptive->show();
    // The adaptive section has no direction control but shares the overlay check box and swatches.
    EXPECT_EQ(adaptive->Control(CEdgeDetectionSettingDlg::IDC_DIRECTION), nullptr);
    QTest::mouseClick(adaptive->OverlayCheck, Qt::LeftButton);
    EXPECT_TRUE(h.Module().OverlayColor);
    EXPECT_TRUE(adaptive->GraySwatch->isVisibleTo(adaptive));
    // Each AddValue call appends one point to chart series 0.
    adaptive->AddValue(12.5, 3);
    EXPECT_EQ(adaptive->Values(0).size(), 1);
    dialog_test::Picture(adaptive, "adaptive-edge-section");
}
