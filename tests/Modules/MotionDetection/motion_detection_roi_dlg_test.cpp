// The ROI dialog: its three states (editable, armed, locked), Apply and the refresh message.
#include "DialogTestSupport.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "MotionDetectionROIDlg.h"
#include "StandInHost.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using standin::Harness;

namespace {

// Starts the harness and shows the ROI dialog, so focus and typed keys reach its edits.
class RoiDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        roi()->show();
    }
    CMotionDetectionROIDlg* roi() { return h.Module().RoiDialog; }
    // Selecting all and pressing Delete clears the old text, so each field ends up holding exactly
    // `text` rather than text appended to it.
    void Type(int field, const char* text) {
        roi()->Edits[field]->setFocus();
        roi()->Edits[field]->selectAll();
        QTest::keyClick(roi()->Edits[field], Qt::Key_Delete);
        QTest::keyClicks(roi()->Edits[field], QString::fromLatin1(text));
    }
    // The four edits, their labels and Apply share one enabled state. The drag button is checked
    // apart from them, because it stays enabled while armed.
    void ExpectEditable(bool editable) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(roi()->Edits[i]->isEnabled(), editable) << i;
            EXPECT_EQ(roi()->Labels[i]->isEnabled(), editable) << i;
        }
        EXPECT_EQ(roi()->ApplyButton->isEnabled(), editable);
    }

    Harness h;
};

}  // namespace

TEST_F(RoiDialogTest, TheTemplateCarriesItsTexts) {
    const char* captions[] = {"Offset X", "Offset Y", "Width", "Height"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(roi()->Labels[i]->text(), captions[i]);
    // The caption is compared exactly, double space included.
    EXPECT_EQ(roi()->DragButton->text(), "Interactively click and drag to  define an ROI");
    EXPECT_EQ(roi()->ApplyButton->text(), "Apply");
    dialog_test::Picture(roi(), "roi-dialog");
}

TEST_F(RoiDialogTest, ApplyHandsTheFieldsToDetectorAndSettings) {
    // Width is typed as 0 and read back as 0, so zero is accepted.
    const char* texts[] = {"5", "6", "0", "40"};
    for (int i = 0; i < 4; ++i) Type(i, texts[i]);
    QTest::mouseClick(roi()->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(h.Module().OffsetX, 5);
    EXPECT_EQ(h.Module().OffsetY, 6);
    EXPECT_EQ(h.Module().Width, 0);
    EXPECT_EQ(h.Module().Height, 40);
    // The detector's ROI receives the same values as the module.
    int32_t x, y, w, hgt;
    h.Module().Display->Detector.GetRoi(x, y, w, hgt);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(hgt, 40);
    // Apply also asks the host to refresh at least once.
    EXPECT_GE(h.HostApp().refreshes, 1);
}

TEST_F(RoiDialogTest, AFieldThatIsNoNumberStopsTheReading) {
    // Reading stops at the first field that is no number. "5" is taken, the second field keeps the
    // 0 shown before, and "7" is never read.
    const char* texts[] = {"5", "x", "7", "8"};
    for (int i = 0; i < 4; ++i) Type(i, texts[i]);
    QTest::mouseClick(roi()->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(h.Module().OffsetX, 5);
    EXPECT_EQ(h.Module().OffsetY, 0) << "the value shown before";
    EXPECT_EQ(h.Module().Width, 0) << "not read";
}

TEST_F(RoiDialogTest, TheRefreshMessageShowsTheSettings) {
    h.Module().OffsetX = 11;
    h.Module().Height = 22;
    // A posted WM_REFRESH_ROI, once delivered, fills the edits from the module: 11 in the first
    // and 22 in the fourth.
    platform::PostMessage(roi(), CMotionDetectionROIDlg::WM_REFRESH_ROI, 0, 0);
    Harness::DeliverPosted();
    EXPECT_EQ(roi()->Edits[0]->text(), "11");
    EXPECT_EQ(roi()->Edits[3]->text(), "22");
}

TEST_F(RoiDialogTest, ThreeStatesEditableArmedLocked) {
    ExpectEditable(true);
    // Arming sets RoiDragArmed to 1, checks the button, enables dragging on the display and
    // activates it. The fields lock, but the drag button stays usable.
    QTest::mouseClick(roi()->DragButton, Qt::LeftButton);
    EXPECT_EQ(roi()->RoiDragArmed, 1);
    EXPECT_TRUE(roi()->DragButton->isChecked());
    EXPECT_TRUE(h.Module().Display->RoiDragEnabled);
    EXPECT_EQ(h.HostApp().activated, h.Module().Display);
    ExpectEditable(false);
    EXPECT_TRUE(roi()->DragButton->isEnabled());
    dialog_test::Picture(roi(), "roi-dialog-armed");

    // Detect On locks everything, the drag button included, and disarms.
    QTest::mouseClick(h.Module().MainDialog->DetectButton, Qt::LeftButton);
    ExpectEditable(false);
    EXPECT_FALSE(roi()->DragButton->isEnabled());
    EXPECT_EQ(roi()->RoiDragArmed, 0) << "switching detection on disarms";

    // Detect Off returns to the editable state, because the drag is no longer armed.
    QTest::mouseClick(h.Module().MainDialog->DetectButton, Qt::LeftButton);
    ExpectEditable(true);
    EXPECT_TRUE(roi()->DragButton->isEnabled());
}

TEST_F(RoiDialogTest, DisarmingByTheButtonMakesTheFieldsEditableAgain) {
    // A second click disarms.
    QTest::mouseClick(roi()->DragButton, Qt::LeftButton);
    QTest::mouseClick(roi()->DragButton, Qt::LeftButton);
    EXPECT_EQ(roi()->RoiDragArmed, 0);
    EXPECT_FALSE(h.Module().Display->RoiDragEnabled);
    ExpectEditable(true);
}
