// The main dialog, driven by clicks and keys: its template, the folding sections and the rows
// they move, the enabling rules, the Detect toggle and the refresh from the settings.
#include "DialogTestSupport.h"
#include "MotionDetectionDlg.h"
#include "MotionDetectionROIDlg.h"
#include "SettingDialogs.h"
#include "StandInHost.h"
#include "controls/HistogramCtrl.h"
#include "module/RegisteredMessages.h"
#include "ui/ControlId.h"
#include "ui/EditEx.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <thread>

using dialog_test::EnabledStates;
using dialog_test::Picture;
using standin::Harness;

namespace {

// Each test gets a fresh Harness, started in SetUp, so the module, the main dialog and the ROI
// dialog all exist before the test body runs. The helpers find controls by their template number.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override { h.Start(); }
    CMotionDetectionModule& m() { return h.Module(); }
    CMotionDetectionDlg* dlg() { return h.Module().MainDialog; }
    QWidget* control(int id) { return dlg()->Control(id); }
    // A real left click through QTest, so the dialog's own signal handling runs just as it would
    // for a user.
    void Click(int id) { QTest::mouseClick(control(id), Qt::LeftButton); }
    // Chooses list entry `index` with the keyboard, as a user would without opening the list.
    void Choose(int listId, int index) {
        auto* list = qobject_cast<QComboBox*>(control(listId));
        list->setFocus();
        // Home first, so the count always starts at entry 0 whatever was selected. Each Down then
        // moves one entry: index 3 is Home plus three Downs.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    }
    // The y position inside the dialog, used to compare rows before and after a section folds or
    // unfolds.
    int Top(int id) { return control(id)->geometry().y(); }

    Harness h;
};

}  // namespace

TEST_F(MainDialogTest, CarriesItsNamesAndDockValues) {
    EXPECT_EQ(dlg()->GetDialogName(), "Motion Detection");
    EXPECT_EQ(dlg()->GetModuleName(), "Motion Detection");
    EXPECT_EQ(dlg()->GetDockOrder(), 1000);
    EXPECT_EQ(dlg()->GetDockIndex(), 0);
    EXPECT_EQ(dlg()->GetWorkspace(), &h.Ws());
    EXPECT_EQ(h.HostApp().docked.size(), 1u) << "only the main dialog is docked at Start";
    EXPECT_EQ(m().RoiDialog->GetDialogName(), "Unnamed dialog");
    EXPECT_EQ(m().RoiDialog->GetDockIndex(), 1);
}

TEST_F(MainDialogTest, EveryControlOfTheTemplateCarriesItsNumberAndText) {
    struct Row {
        int id;
        const char* text;
    };
    // Captions are compared exactly, spacing included, so 14520 "More>>" and 14501 "More >>" are
    // kept apart.
    const Row rows[] = {
        {14551, "Detect On"},    {14507, "From Camera"},       {14508, "From Sequence"}, {14529, "Algorithm:"},
        {14520, "More>>"},       {14530, "Event to Trigger:"}, {14521, "More>>"},        {14555, "Target:"},
        {14552, "ROI Settings"}, {14501, "More >>"},
    };
    for (const Row& row : rows) {
        QWidget* widget = control(row.id);
        ASSERT_NE(widget, nullptr) << row.id;
        // Every number in the table must be a button or a label. Buttons are read through
        // QAbstractButton, and anything else is cast to QLabel.
        const QString text = qobject_cast<QAbstractButton*>(widget) != nullptr
                                 ? qobject_cast<QAbstractButton*>(widget)->text()
                                 : qobject_cast<QLabel*>(widget)->text();
        EXPECT_EQ(text, row.text) << row.id;
    }
}

TEST_F(MainDialogTest, ListsHoldTheirEntriesInOrder) {
    struct Row {
        int id;
        QStringList entries;
    };
    // Other tests choose entries by index in these lists, for example 6 for "Record Start Once"
    // and 8 for "Mark Frame Once", so they depend on this order.
    const Row rows[] = {
        {14554, {"Self", "All Workspaces"}},
        {14502, {"Mean Gray Value", "Absolute Difference"}},
        {14509,
         {"Not Selected", "Record Start", "Record Stop", "Pre/Post Continuous", "Pre/Post Once", "Mark Frame",
          "Record Start Once", "Record Stop Once", "Mark Frame Once"}},
    };
    for (const Row& row : rows) {
        auto* list = qobject_cast<QComboBox*>(control(row.id));
        QStringList entries;
        for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
        EXPECT_EQ(entries, row.entries) << row.id;
    }
}

TEST_F(MainDialogTest, MoreUnfoldsTheAlgorithmSectionAndMovesTheRowsBelow) {
    // Geometry is recorded before unfolding, so each shift can be checked against the section's
    // own height.
    const int height = dlg()->height();
    const int triggerTop = Top(14509), roiTop = Top(14501), targetTop = Top(14554);
    Click(14520);
    const int sectionHeight = dlg()->MeanGrayDialog->height();
    EXPECT_TRUE(dlg()->MeanGrayDialog->isVisibleTo(dlg()));
    EXPECT_EQ(dlg()->MeanGrayDialog->y(), control(14520)->y() + control(14520)->height()) << "right below More>>";
    // The dialog grows by exactly the section height, and each row below moves down by that
    // amount. A section 80 high moves the trigger list from y to y + 80.
    EXPECT_EQ(dlg()->height(), height + sectionHeight);
    EXPECT_EQ(Top(14509), triggerTop + sectionHeight);
    EXPECT_EQ(Top(14501), roiTop + sectionHeight);
    EXPECT_EQ(Top(14554), targetTop + sectionHeight);
    EXPECT_EQ(qobject_cast<QPushButton*>(control(14520))->text(), "Less<<");
    Picture(dlg(), "main-dialog-mean-gray");

    // A second click folds the section again, and height and rows return exactly to the recorded
    // values.
    Click(14520);
    EXPECT_FALSE(dlg()->MeanGrayDialog->isVisibleTo(dlg()));
    EXPECT_EQ(dlg()->height(), height);
    EXPECT_EQ(Top(14509), triggerTop);
    EXPECT_EQ(qobject_cast<QPushButton*>(control(14520))->text(), "More>>");
}

TEST_F(MainDialogTest, TheSectionFollowsTheChosenMeasure) {
    Click(14520);
    // Entry 1 ("Absolute Difference") swaps the sections while unfolded. Only the new section's
    // height is added to InitialHeight.
    Choose(14502, 1);
    EXPECT_EQ(m().MotionDetectionMode, 1);
    EXPECT_FALSE(dlg()->MeanGrayDialog->isVisibleTo(dlg()));
    EXPECT_TRUE(dlg()->AbsDiffDialog->isVisibleTo(dlg()));
    EXPECT_EQ(dlg()->height(), dlg()->InitialHeight + dlg()->AbsDiffDialog->height());
    Picture(dlg(), "main-dialog-abs-diff");
}

TEST_F(MainDialogTest, BothSectionsStackWithTheTargetAndRoiRowsBelow) {
    Click(14520);
    Click(14521);
    // With both sections open, their heights add: InitialHeight + algorithm + trigger.
    const int algorithm = dlg()->MeanGrayDialog->height(), trigger = dlg()->TriggerDialog->height();
    EXPECT_EQ(dlg()->height(), dlg()->InitialHeight + algorithm + trigger);
    // The trigger section sits right under its own More button, which the algorithm section has
    // already pushed down.
    EXPECT_EQ(dlg()->TriggerDialog->y(), Top(14521) + control(14521)->height());
    const int triggerBottom = dlg()->TriggerDialog->y() + trigger;
    EXPECT_GE(Top(14554), triggerBottom);
    EXPECT_GE(Top(14555), triggerBottom);
    EXPECT_GT(Top(14501), Top(14554));
    // Entry 7 of HomeRects gives the unshifted position that the ROI button is moved from, by both
    // section heights.
    EXPECT_EQ(Top(14501), dlg()->HomeRects[7].y() + algorithm + trigger);
    Picture(dlg(), "main-dialog-unfolded");
}

TEST_F(MainDialogTest, EveryRelayoutAsksTheHostToLayOutItsDockingArea) {
    // The refresh is posted, not sent, so it is only counted after DeliverPosted. At least one is
    // needed, because a relayout may post more than once.
    dialog_test::MessageCounter counter(&h.HostApp().mainWindow, WM_CORVANA_REFRESH_DOCKING_PANEL);
    Click(14521);
    Harness::DeliverPosted();
    EXPECT_GE(counter.count, 1);
}

TEST_F(MainDialogTest, FromSequenceFoldsTheTriggerSectionAndDisablesTheLists) {
    Click(14521);
    ASSERT_TRUE(dlg()->TriggerDialog->isVisibleTo(dlg()));
    // Choosing the sequence source clears SourceFromCamera, folds the open trigger section back to
    // InitialHeight and disables the trigger and target rows.
    Click(14508);
    EXPECT_FALSE(m().SourceFromCamera);
    EXPECT_EQ(dlg()->SourceIndex, 1);
    EXPECT_FALSE(dlg()->TriggerExpanded);
    EXPECT_FALSE(dlg()->TriggerDialog->isVisibleTo(dlg()));
    EXPECT_EQ(dlg()->height(), dlg()->InitialHeight);
    for (int id : {14530, 14509, 14521, 14555, 14554}) EXPECT_FALSE(control(id)->isEnabled()) << id;
    EXPECT_EQ(qobject_cast<QPushButton*>(control(14521))->text(), "More>>");
    // The sequence feed must hold exactly one line naming this module, so the switch registers
    // once.
    EXPECT_EQ(h.Ws().core.sequenceRead->Lines().count("Camera 1:Motion Detection:Motion Detect,image"), 1);

    // Going back to the camera re-enables the rows, but the trigger section stays folded.
    Click(14507);
    EXPECT_TRUE(m().SourceFromCamera);
    for (int id : {14530, 14509, 14521, 14555, 14554}) EXPECT_TRUE(control(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg()->TriggerExpanded);
    EXPECT_EQ(qobject_cast<QPushButton*>(control(14521))->text(), "More>>");
    EXPECT_EQ(h.Ws().core.imageCaptured->Lines().count("Camera 1:Motion Detection:Motion Detect,image"), 1);
}

TEST_F(MainDialogTest, DetectLocksTheSettingsAndASecondPressRestoresEveryEnabledState) {
    Click(14520);
    Click(14521);
    // Enabled states are recorded before Detect, so the second press can be compared control by
    // control.
    const auto mainBefore = EnabledStates(dlg());
    const auto roiBefore = EnabledStates(m().RoiDialog);
    // These flags are set opposite to what Detect On sets, so each reset can be seen.
    m().TriggerFired = true;
    m().PrePostOnceArmed = false;
    m().MarkFramesActive = true;

    Click(14551);
    EXPECT_TRUE(m().DetectOn);
    EXPECT_FALSE(m().TriggerFired);
    EXPECT_TRUE(m().PrePostOnceArmed);
    EXPECT_FALSE(m().MarkFramesActive);
    EXPECT_EQ(dlg()->DetectButton->text(), "Detect Off");
    // Source, lists and target are locked. Detect, both More buttons and the trigger label stay
    // usable.
    for (int id : {14507, 14508, 14502, 14509, 14554, 14555}) EXPECT_FALSE(control(id)->isEnabled()) << id;
    for (int id : {14551, 14520, 14521, 14530}) EXPECT_TRUE(control(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg()->TriggerDialog->FramesEdit()->isEnabled());
    EXPECT_FALSE(dlg()->MeanGrayDialog->EventWhenList->isEnabled());
    EXPECT_TRUE(dlg()->MeanGrayDialog->ThresholdSlider->isEnabled()) << "the threshold stays movable";
    // Every ROI control with a nonzero number must be disabled; controls numbered 0 are skipped.
    for (QWidget* roiControl : m().RoiDialog->findChildren<QWidget*>()) {
        if (ui::ControlId(roiControl) != 0) {
            EXPECT_FALSE(roiControl->isEnabled()) << ui::ControlId(roiControl);
        }
    }
    Picture(dlg(), "main-dialog-detecting");

    Click(14551);
    EXPECT_FALSE(m().DetectOn);
    EXPECT_EQ(dlg()->DetectButton->text(), "Detect On");
    // Detect Off must restore the recorded set exactly, not simply enable everything.
    EXPECT_EQ(EnabledStates(dlg()), mainBefore);
    EXPECT_EQ(EnabledStates(m().RoiDialog), roiBefore);
}

TEST_F(MainDialogTest, SwitchingDetectionOnDisarmsTheRoiDrag) {
    // The drag is armed through the ROI dialog's button before detection starts.
    QTest::mouseClick(m().RoiDialog->DragButton, Qt::LeftButton);
    ASSERT_TRUE(m().Display->RoiDragEnabled);
    Click(14551);
    EXPECT_FALSE(m().Display->RoiDragEnabled);
    EXPECT_EQ(m().RoiDialog->RoiDragArmed, 0);
    EXPECT_FALSE(m().RoiDialog->DragButton->isChecked());
    // After Detect Off the drag is disarmed, so the ROI dialog is back in its editable state.
    Click(14551);
    EXPECT_TRUE(m().RoiDialog->DragButton->isEnabled());
    EXPECT_TRUE(m().RoiDialog->ApplyButton->isEnabled()) << "disarmed, so editable again";
}

TEST_F(MainDialogTest, APostedDetectCommandFromAnotherThreadActsAsAClick) {
    // The request comes from another thread. Nothing changes until the posted command is delivered
    // on the test thread, where it acts as a click: the text flips and the lists lock.
    std::thread worker([&] { m().RequestDetectToggle(); });
    worker.join();
    EXPECT_FALSE(m().DetectOn);
    Harness::DeliverPosted();
    EXPECT_TRUE(m().DetectOn);
    EXPECT_EQ(dlg()->DetectButton->text(), "Detect Off");
    EXPECT_FALSE(control(14502)->isEnabled());
}

TEST_F(MainDialogTest, TheListsWriteTheSettings) {
    // Target entry 1 ("All Workspaces") sets Broadcast, and entry 0 clears it.
    Choose(14554, 1);
    EXPECT_TRUE(m().Broadcast);
    Choose(14554, 0);
    EXPECT_FALSE(m().Broadcast);
    // The trigger index is stored as TriggerType unchanged: entry 8 gives 8.
    Choose(14509, 8);
    EXPECT_EQ(m().TriggerType, 8);
    Choose(14509, 0);
    EXPECT_EQ(m().TriggerType, 0);
    Choose(14502, 1);
    EXPECT_EQ(m().MotionDetectionMode, 1);
    // The chosen measure also reaches the display's detector, not just the module.
    EXPECT_EQ(m().Display->Detector.GetMotionDetectionMode(), 1);
}

TEST_F(MainDialogTest, TheRoiButtonDocksAndUndocksTheRoiDialog) {
    // The ROI button docks the second dialog, so the host holds 2, and undocks it back to 1.
    Click(14501);
    EXPECT_TRUE(m().RoiDialogShown);
    EXPECT_EQ(h.HostApp().docked.size(), 2u);
    EXPECT_EQ(dlg()->RoiButton->text(), "Less<<");
    Click(14501);
    EXPECT_FALSE(m().RoiDialogShown);
    EXPECT_EQ(h.HostApp().docked.size(), 1u);
    EXPECT_EQ(dlg()->RoiButton->text(), "More>>");
}

TEST_F(MainDialogTest, EnterAndEscapeLeaveTheDialogOpenAndTheSettingsAlone) {
    // The dialog is shown so the keys reach a visible window. TriggerType staying at its default
    // of 1 shows that neither key changed the list.
    dlg()->show();
    control(14509)->setFocus();
    QTest::keyClick(control(14509), Qt::Key_Return);
    QTest::keyClick(control(14509), Qt::Key_Escape);
    EXPECT_TRUE(dlg()->isVisible());
    EXPECT_FALSE(m().DetectOn);
    EXPECT_EQ(m().TriggerType, 1);
}

TEST_F(MainDialogTest, RefreshingChangesNoSetting) {
    // Values are written straight into the module. Refreshing must leave them untouched while the
    // lists follow: TriggerType 5 gives index 5, Broadcast gives 1, mode 1 gives 1.
    m().MaxGrayLevel = 12.34;
    m().AbsDiffThreshold = 12.34;
    m().MonitorThresholdRelate = 66.66;
    m().SolbelMode = 7;
    m().TriggerType = 5;
    m().Broadcast = true;
    m().MotionDetectionMode = 1;
    dlg()->RefreshFromModule();
    EXPECT_EQ(m().MaxGrayLevel, 12.34);
    EXPECT_EQ(m().AbsDiffThreshold, 12.34);
    EXPECT_EQ(m().MonitorThresholdRelate, 66.66);
    EXPECT_EQ(m().SolbelMode, 7);
    EXPECT_EQ(dlg()->TriggerList->currentIndex(), 5);
    EXPECT_EQ(dlg()->TargetList->currentIndex(), 1);
    EXPECT_EQ(dlg()->AlgorithmList->currentIndex(), 1);
}

// Runs over stored measures that lie beyond the two entries of the algorithm list.
class StoredMeasureTest : public ::testing::TestWithParam<int> {};

TEST_P(StoredMeasureTest, EdgeMeasuresShowNoEntryAndUnfoldNothing) {
    Harness h;
    // The measure is written to the camera's profile key before Start, so Start reads it.
    h.HostApp().profile.WriteProfileNumber("Setups\\Camera 1\\Motion Detection", "MotionDetectionMode", GetParam());
    h.Start();
    CMotionDetectionDlg* dialog = h.Module().MainDialog;
    // Index -1 means the list shows no entry.
    EXPECT_EQ(dialog->AlgorithmList->currentIndex(), -1);
    QTest::mouseClick(dialog->AlgorithmMoreButton, Qt::LeftButton);
    EXPECT_EQ(dialog->height(), dialog->InitialHeight) << "no section for a measure the list lacks";
    // The detector still receives the stored measure unchanged.
    EXPECT_EQ(h.Module().Display->Detector.GetMotionDetectionMode(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(MainDialog, StoredMeasureTest, ::testing::Values(2, 3));

TEST_F(MainDialogTest, ValuesReachTheChartWhileDetectingAndAOnceOnlyTriggerSwitchesDetectionOff) {
    Click(14520);      // the mean gray section with its chart
    Choose(14509, 6);  // "Record Start Once"
    // Threshold 30. The frame's gray value of 102 out of 255 is 40 %, above that threshold.
    m().MaxGrayLevel = 30.0;
    const auto before = EnabledStates(dlg());
    Click(14551);
    standin::Frame frame(standin::MakeFrame(64, 48, 102));  // 40 % of full gray, above 30 %
    // Running the frame through fires the "Record Start Once" trigger, so the workspace starts
    // recording.
    h.FireAndMeasure(frame.get());
    EXPECT_TRUE(h.Ws().recording);
    // Series 0 holds the one measured value, and the chart holds the same value at its write
    // position.
    ASSERT_EQ(dlg()->MeanGrayDialog->Values(0).size(), 1);
    EXPECT_NEAR(dlg()->MeanGrayDialog->Values(0).back(), 40.0, 0.5);
    const CHistogramCtrl* chart = dlg()->MeanGrayDialog->Chart;
    EXPECT_NEAR(chart->Value(chart->WritePos()), 40.0, 0.5) << "the chart holds the value";
    // A once-only trigger posts Detect Off to the interface thread. The button changes only after
    // delivery, and then the enabled states match those before Detect.
    EXPECT_EQ(dlg()->DetectButton->text(), "Detect Off") << "the toggle waits for the interface thread";
    Harness::DeliverPosted();
    EXPECT_FALSE(m().DetectOn);
    EXPECT_EQ(dlg()->DetectButton->text(), "Detect On");
    EXPECT_EQ(EnabledStates(dlg()), before);
}
