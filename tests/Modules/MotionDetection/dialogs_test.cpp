// The main dialog's Detect command and the ROI dialog as the module core uses them.
#include "MotionDetectionDlg.h"
#include "MotionDetectionROIDlg.h"
#include "SettingDialogs.h"
#include "StandInHost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using standin::Harness;

TEST(MainDialog, CarriesItsNamesAndDockValues) {
    Harness h;
    h.Start();
    CMotionDetectionDlg* dialog = h.Module().MainDialog;
    EXPECT_EQ(dialog->GetDialogName(), "Motion Detection");
    EXPECT_EQ(dialog->GetModuleName(), "Motion Detection");
    EXPECT_EQ(dialog->GetDockOrder(), 1000);
    EXPECT_EQ(dialog->GetDockIndex(), 0);
    EXPECT_EQ(dialog->GetWorkspace(), &h.Ws());
    // Start docks only the main dialog; the ROI dialog exists with dock index 1 but waits for the
    // ROI button.
    EXPECT_EQ(h.HostApp().docked.size(), 1u) << "only the main dialog is docked at Start";
    CMotionDetectionROIDlg* roi = h.Module().RoiDialog;
    EXPECT_EQ(roi->GetDialogName(), "Unnamed dialog");
    EXPECT_EQ(roi->GetDockIndex(), 1);
}

TEST(MainDialog, DetectTogglesDetectionAndClearsTheLatches) {
    Harness h;
    h.Start();
    CMotionDetectionModule& m = h.Module();
    // The latches are set opposite to what switching detection on must leave behind.
    m.TriggerFired = true;
    m.PrePostOnceArmed = false;
    m.MarkFramesActive = true;
    // OnDetect flips DetectOn and, while detection is on, locks the algorithm list and the ROI
    // dialog's Apply and drag buttons. A second call unlocks them and restores the caption.
    m.MainDialog->OnDetect();
    EXPECT_TRUE(m.DetectOn);
    EXPECT_FALSE(m.TriggerFired);
    EXPECT_TRUE(m.PrePostOnceArmed);
    EXPECT_FALSE(m.MarkFramesActive);
    EXPECT_EQ(m.MainDialog->DetectButton->text(), "Detect Off");
    EXPECT_FALSE(m.MainDialog->AlgorithmList->isEnabled());
    EXPECT_FALSE(m.RoiDialog->ApplyButton->isEnabled());
    EXPECT_FALSE(m.RoiDialog->DragButton->isEnabled());
    m.MainDialog->OnDetect();
    EXPECT_FALSE(m.DetectOn);
    EXPECT_EQ(m.MainDialog->DetectButton->text(), "Detect On");
    EXPECT_TRUE(m.MainDialog->AlgorithmList->isEnabled());
    EXPECT_TRUE(m.RoiDialog->ApplyButton->isEnabled());
}

// An armed ROI drag must not survive switching detection on: the display, the dialog's armed count
// and the button's check state are all reset.
TEST(MainDialog, SwitchingDetectionOnDisarmsTheRoiDrag) {
    Harness h;
    h.Start();
    CMotionDetectionModule& m = h.Module();
    m.RoiDialog->OnDragButton();
    ASSERT_TRUE(m.Display->RoiDragEnabled);
    m.MainDialog->OnDetect();
    EXPECT_FALSE(m.Display->RoiDragEnabled);
    EXPECT_EQ(m.RoiDialog->RoiDragArmed, 0);
    EXPECT_FALSE(m.RoiDialog->DragButton->isChecked());
}

TEST(MainDialog, APostedDetectCommandFromAnotherThreadActsAsAClick) {
    Harness h;
    h.Start();
    // RequestDetectToggle only posts from the worker thread, so DetectOn stays unchanged until the
    // posted message is delivered on the test thread.
    std::thread worker([&] { h.Module().RequestDetectToggle(); });
    worker.join();
    EXPECT_FALSE(h.Module().DetectOn);
    Harness::DeliverPosted();
    EXPECT_TRUE(h.Module().DetectOn);
    EXPECT_EQ(h.Module().MainDialog->DetectButton->text(), "Detect Off");
}

TEST(MainDialog, MeasuresTwoAndThreeShowNoAlgorithmEntry) {
    Harness h;
    // The stored mode is written to the profile before Start. Mode 2 has no entry in the algorithm
    // list, so nothing is selected, yet the detector still receives 2.
    h.HostApp().profile.WriteProfileNumber("Setups\\Camera 1\\Motion Detection", "MotionDetectionMode", 2);
    h.Start();
    EXPECT_EQ(h.Module().MainDialog->AlgorithmList->currentIndex(), -1);
    EXPECT_EQ(h.Module().Display->Detector.GetMotionDetectionMode(), 2);
}

TEST(MainDialog, ThePlaybackSourceDisablesTheTrigger) {
    Harness h;
    h.Start();
    CMotionDetectionDlg* dialog = h.Module().MainDialog;
    // The trigger section is expanded first so the check can show that choosing the playback
    // source collapses it as well as disabling the list.
    dialog->OnTriggerMore();
    dialog->OnFromSequence();
    EXPECT_FALSE(h.Module().SourceFromCamera);
    EXPECT_FALSE(dialog->TriggerList->isEnabled());
    EXPECT_FALSE(dialog->TriggerExpanded);
    dialog->OnFromCamera();
    EXPECT_TRUE(dialog->TriggerList->isEnabled());
    // After switching back to the camera, exactly one image-captured subscription with this name
    // must exist, not a duplicate.
    EXPECT_EQ(h.Ws().core.imageCaptured->Lines().count("Camera 1:Motion Detection:Motion Detect,image"), 1);
}

TEST(MainDialog, TargetAndTriggerListsWriteTheSettings) {
    Harness h;
    h.Start();
    CMotionDetectionDlg* dialog = h.Module().MainDialog;
    dialog->TargetList->setCurrentIndex(1);
    dialog->OnTargetChanged();
    // List index 1 means Broadcast and index 0 means a single workspace; the trigger index is
    // stored unchanged as TriggerType.
    EXPECT_TRUE(h.Module().Broadcast);
    dialog->TargetList->setCurrentIndex(0);
    dialog->OnTargetChanged();
    EXPECT_FALSE(h.Module().Broadcast);
    dialog->TriggerList->setCurrentIndex(8);
    dialog->OnTriggerChanged();
    EXPECT_EQ(h.Module().TriggerType, 8);
}

TEST(MainDialog, TheRoiButtonDocksAndUndocksTheRoiDialog) {
    Harness h;
    h.Start();
    CMotionDetectionDlg* dialog = h.Module().MainDialog;
    // The ROI button docks and undocks the ROI dialog, and its caption shows the action the next
    // click will take.
    dialog->OnRoiButton();
    EXPECT_TRUE(h.Module().RoiDialogShown);
    EXPECT_EQ(h.HostApp().docked.size(), 2u);
    EXPECT_EQ(dialog->RoiButton->text(), "Less<<");
    dialog->OnRoiButton();
    EXPECT_EQ(h.HostApp().docked.size(), 1u);
    EXPECT_EQ(dialog->RoiButton->text(), "More>>");
}

TEST(TriggerSection, FrameCountAcceptsOnlyPositiveNumbers) {
    Harness h;
    h.Start();
    CAlarmSettingDlg* section = h.Module().MainDialog->TriggerDialog;
    struct Row { const char* text; int32_t stored; const char* shown; };
    // The rows run in order, so every rejected entry falls back to the 25 stored first and
    // rewrites the field to it. "12abc" and "  +7" are read as their leading number, 12 and 7, and
    // keep their text as typed.
    const Row rows[] = {
        {"25", 25, "25"}, {"0", 25, "25"}, {"-3", 25, "25"}, {"", 25, "25"},
        {"abc", 25, "25"}, {"12abc", 12, "12abc"}, {"  +7", 7, "  +7"},
    };
    for (const Row& row : rows) {
        section->FramesEdit()->setText(row.text);
        section->CommitFrames();
        EXPECT_EQ(h.Module().TriggerFrames, row.stored) << row.text;
        EXPECT_EQ(section->FramesEdit()->text(), row.shown) << row.text;
    }
}

TEST(RoiDialog, ApplyHandsTheFieldsToDetectorAndSettings) {
    Harness h;
    h.Start();
    CMotionDetectionROIDlg* roi = h.Module().RoiDialog;
    const char* texts[] = {"5", "6", "0", "40"};
    // The four edits hold offset x, offset y, width and height in that order; a width of 0 is
    // stored as given.
    for (int i = 0; i < 4; ++i) roi->Edits[i]->setText(texts[i]);
    roi->OnApply();
    EXPECT_EQ(h.Module().OffsetX, 5);
    EXPECT_EQ(h.Module().Width, 0);
    int32_t x, y, w, hgt;
    h.Module().Display->Detector.GetRoi(x, y, w, hgt);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(hgt, 40);
    // Applying also asks the host to refresh at least once.
    EXPECT_GE(h.HostApp().refreshes, 1);
}

TEST(RoiDialog, AFieldThatIsNoNumberStopsTheReading) {
    Harness h;
    h.Start();
    CMotionDetectionROIDlg* roi = h.Module().RoiDialog;
    const char* texts[] = {"5", "x", "7", "8"};
    for (int i = 0; i < 4; ++i) roi->Edits[i]->setText(texts[i]);
    // Reading stops at the non-number "x": OffsetY keeps its value of 0, and the valid "7" after
    // it is never reached.
    roi->OnApply();
    EXPECT_EQ(h.Module().OffsetX, 5);
    EXPECT_EQ(h.Module().OffsetY, 0) << "kept";
    EXPECT_EQ(h.Module().Width, 0) << "not read";
}

TEST(RoiDialog, TheRefreshMessageShowsTheSettings) {
    Harness h;
    h.Start();
    h.Module().OffsetX = 11;
    h.Module().Height = 22;
    // The refresh message only takes effect when posted messages are delivered; it copies the
    // module's settings into the edits.
    platform::PostMessage(h.Module().RoiDialog, CMotionDetectionROIDlg::WM_REFRESH_ROI, 0, 0);
    Harness::DeliverPosted();
    EXPECT_EQ(h.Module().RoiDialog->Edits[0]->text(), "11");
    EXPECT_EQ(h.Module().RoiDialog->Edits[3]->text(), "22");
}

TEST(RoiDialog, AnArmedDragDisablesApply) {
    Harness h;
    h.Start();
    CMotionDetectionROIDlg* roi = h.Module().RoiDialog;
    roi->OnDragButton();
    // While a drag is armed the typed fields are locked too, so Apply and the drag never compete
    // for the ROI.
    EXPECT_FALSE(roi->ApplyButton->isEnabled());
    EXPECT_FALSE(roi->Edits[0]->isEnabled());
    roi->OnDragButton();
    EXPECT_TRUE(roi->ApplyButton->isEnabled());
}
