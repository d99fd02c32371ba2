/*
 * Drives CEditIntervalDlg with real key and mouse events. The fixture sets Value, Minimum and
 * Maximum before show(), so the field opens showing the formatted 42.5, fully selected. OK and
 * Enter accept values within the bounds. Out-of-range or non-numeric text keeps the dialog open
 * with the old value restored, selected and focused. Cancel and Escape leave Value unchanged. The
 * static FormatValue and ParseValue helpers are also checked on their own.
 */
#include "controls/EditIntervalDlg.h"

#include "ui/ControlId.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The dialog as the slider shows it for a thumb at 42.5 between 0 and 100.
class EditIntervalDlgTest : public ::testing::Test {
protected:
    // The window must be exposed before typing, because the key clicks and the focus check need a
    // shown, focusable field.
    EditIntervalDlgTest() {
        dialog.Value = 42.5f;
        dialog.Minimum = 0.0f;
        dialog.Maximum = 100.0f;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Selecting everything and pressing Delete first makes the typed text replace the field's
    // contents instead of adding to them.
    void Type(const QString& text) {
        dialog.ValueField()->selectAll();
        QTest::keyClick(dialog.ValueField(), Qt::Key_Delete);
        QTest::keyClicks(dialog.ValueField(), text);
    }

    CEditIntervalDlg dialog;
};

}  // namespace

TEST_F(EditIntervalDlgTest, FieldShowsTheValueSelected) {
    EXPECT_EQ(dialog.ValueField()->text(), QStringLiteral("42.5"));
    EXPECT_EQ(dialog.ValueField()->selectedText(), QStringLiteral("42.5"));
    EXPECT_EQ(ui::FindControl(&dialog, CEditIntervalDlg::ValueFieldId), dialog.ValueField());
}

TEST_F(EditIntervalDlgTest, OkAcceptsValuesWithinTheBounds) {
    // Both bounds are inclusive, surrounding spaces are accepted and exponent notation parses. The
    // dialog is shown again each time because accepting hides it.
    for (const char* text : {"100", "0", " 7.25 ", "1e1"}) {
        dialog.show();
        Type(QString::fromLatin1(text));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << text;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << text;
    }
    // Value holds the last accepted entry: "1e1" parses to 10.
    EXPECT_EQ(dialog.Value, 10.0f);
}

TEST_F(EditIntervalDlgTest, EnterIsOk) {
    Type(QStringLiteral("12"));
    QTest::keyClick(dialog.ValueField(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Value, 12.0f);
}

TEST_F(EditIntervalDlgTest, OutOfRangeOrNonNumbersKeepTheDialogOpenWithTheOldValueSelected) {
    // 100.5 and -0.1 each lie just outside the 0 to 100 bounds. The empty string counts as a
    // non-number.
    for (const char* text : {"100.5", "-0.1", "abc", ""}) {
        Type(QString::fromLatin1(text));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << text;
        EXPECT_EQ(dialog.Value, 42.5f) << text;
        EXPECT_EQ(dialog.ValueField()->text(), QStringLiteral("42.5")) << text;
        EXPECT_EQ(dialog.ValueField()->selectedText(), QStringLiteral("42.5")) << text;
        EXPECT_TRUE(dialog.ValueField()->hasFocus()) << text;
    }
}

TEST_F(EditIntervalDlgTest, CancelAndEscapeLeaveTheValue) {
    Type(QStringLiteral("12"));
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Value, 42.5f);
    // Cancel hid the dialog, so it is shown again before the Escape half of the test.
    dialog.show();
    Type(QStringLiteral("13"));
    QTest::keyClick(dialog.ValueField(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Value, 42.5f);
}

// FormatValue behaves like %g with six significant digits: 1234567 rounds to 1.23457e+06, and 42
// shows no decimal point.
TEST(EditIntervalDlg, FloatsShowSixSignificantDigits) {
    EXPECT_EQ(CEditIntervalDlg::FormatValue(42.0f), QStringLiteral("42"));
    EXPECT_EQ(CEditIntervalDlg::FormatValue(1.0f / 3.0f), QStringLiteral("0.333333"));
    EXPECT_EQ(CEditIntervalDlg::FormatValue(1234567.0f), QStringLiteral("1.23457e+06"));
    float value = 0;
    // Trailing characters after a number make the whole text fail, and "nan" is refused even
    // though it names a float.
    EXPECT_FALSE(CEditIntervalDlg::ParseValue(QStringLiteral("12abc"), value));
    EXPECT_FALSE(CEditIntervalDlg::ParseValue(QStringLiteral("nan"), value));
    EXPECT_TRUE(CEditIntervalDlg::ParseValue(QStringLiteral("-3.5"), value));
    EXPECT_EQ(value, -3.5f);
}
