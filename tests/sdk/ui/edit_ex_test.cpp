/*
 * Tests CEditEx, a line edit that turns dialog keys into focus moves. Enter, Tab and Shift+Tab
 * move to the next field, Escape does nothing, and other keys edit the text as usual. The fixture
 * builds a shown dialog that has the CEditEx in a group box between two fields, plus a default OK
 * button. It counts OK clicks and finished signals, so a test can show the dialog was neither
 * accepted nor closed. IsDialogKey is checked directly, then the same keys are sent both as raw
 * events and as typed clicks through QTest.
 */
#include "ui/EditEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A dialog with a field before the CEditEx, one after it, and a default button; the CEditEx
// sits inside a group box, as in a dialog with sections.
class EditExTest : public ::testing::Test {
protected:
    EditExTest() {
        auto* layout = new QVBoxLayout(&dialog);
        auto* box = new QGroupBox(&dialog);
        auto* boxLayout = new QVBoxLayout(box);
        // Placing the CEditEx in a group box puts the next control outside its own parent.
        edit = new CEditEx(box);
        boxLayout->addWidget(edit);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        layout->addWidget(ok);
        ok->setDefault(true);
        // The explicit tab order makes after the control that follows edit, which is where the
        // tests expect focus to land.
        QWidget::setTabOrder(before, edit);
        QWidget::setTabOrder(edit, after);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        QObject::connect(&dialog, &QDialog::finished, [this] { ++finished; });
        // The dialog is shown and activated so focus changes take effect. Every test starts with
        // 12 in the focused field.
        dialog.show();
        dialog.activateWindow();
        edit->setText(QStringLiteral("12"));
        edit->setFocus();
    }

    // Sends a key press and release to the CEditEx; true when the press was accepted.
    bool Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        // The events are sent directly to the field. A QKeyEvent starts accepted, so isAccepted
        // after sending tells whether the field kept the press.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(edit, &release);
        return press.isAccepted();
    }

    QDialog dialog;
    QLineEdit* before = new QLineEdit(&dialog);
    CEditEx* edit = nullptr;
    QLineEdit* after = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    int okClicks = 0;
    int finished = 0;
};

}  // namespace

TEST_F(EditExTest, EnterAndTabMoveToTheNextControlAndGoNoFurther) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // Shift+Tab also lands on after, not before, so all four keys move forward.
    const Row rows[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")},
        {"Shift+Tab moves forward too", Qt::Key_Backtab, Qt::ShiftModifier, QString()},
    };
    for (const Row& row : rows) {
        // Focus is reset before each row because the previous row left it on after.
        edit->setFocus();
        ASSERT_EQ(dialog.focusWidget(), edit) << row.name;
        EXPECT_TRUE(Key(row.key, row.modifiers, row.text)) << row.name;
        EXPECT_EQ(dialog.focusWidget(), after) << row.name;
        EXPECT_EQ(edit->text(), "12") << row.name;
    }
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(EditExTest, EscapeNeitherClosesTheDialogNorChangesTheText) {
    // The override starts ignored. Its acceptance shows the field claims Escape, so Escape reaches
    // the field as a key press.
    QKeyEvent shortcutOverride(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    shortcutOverride.ignore();
    QApplication::sendEvent(edit, &shortcutOverride);
    EXPECT_TRUE(shortcutOverride.isAccepted()) << "the field claims Escape before the dialog's shortcuts";

    EXPECT_TRUE(Key(Qt::Key_Escape));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(dialog.focusWidget(), edit);
    EXPECT_EQ(edit->text(), "12");
}

TEST_F(EditExTest, OtherKeysAreEditedAsUsual) {
    // Selecting all first makes the typed a replace 12.
    edit->selectAll();
    Key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), "a");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(dialog.focusWidget(), edit);
}

TEST(CEditEx, DialogKeysAreEnterTabAndEscapeWithoutCtrlAltOrMeta) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool expected;
    };
    const Row rows[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, true},
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, true},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, false},
        {"Alt+Return", Qt::Key_Return, Qt::AltModifier, false},
        {"a", Qt::Key_A, Qt::NoModifier, false},
    };
    // Shift and the keypad modifier still count as dialog keys, but Ctrl or Alt make the key an
    // ordinary one.
    for (const Row& row : rows) {
        const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers);
        EXPECT_EQ(CEditEx::IsDialogKey(event), row.expected) << row.name;
    }
}

TEST_F(EditExTest, KeysTypedByTheUserMoveOnWithoutClosingTheShownDialog) {
    // Waits until the dialog is on screen, so the clicks below reach it as typed keys would.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focusAfter;
    };
    const Row rows[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, after}, {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, after},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, after},       {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, after},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, edit},
    };
    for (const Row& row : rows) {
        edit->setFocus();
        QTest::keyClick(edit, row.key, row.modifiers);
        EXPECT_EQ(dialog.focusWidget(), row.focusAfter) << row.name;
        EXPECT_EQ(edit->text(), "12") << row.name;
        EXPECT_TRUE(dialog.isVisible()) << row.name;
    }
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(finished, 0);
    edit->setFocus();
    // Each character is typed in turn and the field accepts any of them, so 5x is appended to 12.
    QTest::keyClicks(edit, QStringLiteral("5x"));
    EXPECT_EQ(edit->text(), "125x");  // no filtering
}
