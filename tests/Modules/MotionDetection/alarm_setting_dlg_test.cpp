// The trigger section: the frame count field, read when it loses the focus.
#include "AlarmSettingDlg.h"
#include "DialogTestSupport.h"
#include "MotionDetectionDlg.h"
#include "StandInHost.h"
#include "ui/EditEx.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

using standin::Harness;

namespace {

// Starts one module, shows the main dialog with the trigger section opened, and waits until the
// dialog is the active window. Focus changes, which these checks rely on, deliver focus events
// only in an active window.
class TriggerSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        dialog()->show();
        QTest::mouseClick(dialog()->TriggerMoreButton, Qt::LeftButton);
        dialog()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog()));
    }
    CMotionDetectionDlg* dialog() { return h.Module().MainDialog; }
    CEditEx* field() { return dialog()->TriggerDialog->FramesEdit(); }
    // Types `text` over the field's text and moves the focus elsewhere.
    void TypeAndLeave(const QString& text) {
        field()->setFocus();
        field()->selectAll();
        // Selecting all and deleting clears the old text before the new text is typed.
        QTest::keyClick(field(), Qt::Key_Delete);
        QTest::keyClicks(field(), text);
        // Moving the focus to the Detect button makes the field lose focus, which is when it reads
        // its value.
        dialog()->DetectButton->setFocus();
    }

    Harness h;
};

}  // namespace

TEST_F(TriggerSectionTest, ShowsTheStoredFrameCount) {
    EXPECT_EQ(field()->text(), "1");
    dialog_test::Picture(dialog()->TriggerDialog, "trigger-section");
}

TEST_F(TriggerSectionTest, LeavingTheFieldStoresOnlyPositiveNumbers) {
    struct Row {
        const char* typed;
        int32_t stored;
        const char* shown;
    };
    // Rows run in order on the same field, so a rejected entry keeps the value of the last
    // accepted one: 0, -3, empty and abc all leave 25. Text that starts with a number stores its
    // leading part but stays shown as typed, and 99999999999 is stored as 2147483647.
    const Row rows[] = {
        {"25", 25, "25"},  {"0", 25, "25"},        {"-3", 25, "25"},    {"", 25, "25"},
        {"abc", 25, "25"}, {"12abc", 12, "12abc"}, {"  +7", 7, "  +7"}, {"99999999999", 2147483647, "99999999999"},
    };
    for (const Row& row : rows) {
        TypeAndLeave(QString::fromLatin1(row.typed));
        EXPECT_EQ(h.Module().TriggerFrames, row.stored) << row.typed;
        EXPECT_EQ(field()->text(), row.shown) << row.typed;
    }
}

TEST_F(TriggerSectionTest, EnterMovesTheFocusOnAndStores) {
    field()->setFocus();
    field()->selectAll();
    QTest::keyClicks(field(), "9");
    // Enter makes the field pass the focus on, and losing the focus stores 9.
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_EQ(h.Module().TriggerFrames, 9);
}

TEST_F(TriggerSectionTest, EscapeChangesNothingAndClosesNothing) {
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(field()->text(), "1");
    // The field swallows Escape, so neither the section nor the dialog closes.
    EXPECT_TRUE(dialog()->TriggerDialog->isVisible());
    EXPECT_TRUE(dialog()->isVisible());
}

TEST_F(TriggerSectionTest, TheFieldIsLockedWhileDetectingOrPlayingBack) {
    QTest::mouseClick(dialog()->DetectButton, Qt::LeftButton);
    // Detect toggles: the first click locks the field and the second unlocks it.
    EXPECT_FALSE(field()->isEnabled());
    QTest::mouseClick(dialog()->DetectButton, Qt::LeftButton);
    EXPECT_TRUE(field()->isEnabled());
}

TEST(LeadingInteger, ReadsLikeTheCLibrary) {
    struct Row {
        const char* text;
        int32_t value;
    };
    // Leading blanks are skipped, a sign must touch the digits, reading stops at the first
    // non-digit, and out-of-range values clamp to the int32_t limits.
    const Row rows[] = {
        {"42", 42},
        {"  42", 42},
        {"\t-5x", -5},
        {"+0", 0},
        {"x12", 0},
        {"", 0},
        {"- 3", 0},
        {"2147483648", 2147483647},
        {"-2147483649", -2147483647 - 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CAlarmSettingDlg::LeadingInteger(QString::fromLatin1(row.text)), row.value) << row.text;
}
