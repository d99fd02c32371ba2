#pragma once
// CEditIntervalDlg: the small modal dialog (template 14516) in which the user types an exact value
// for a thumb of a CMultiThumbSlider, checked against a lower and an upper bound.
//
// The caller fills Value, Minimum and Maximum, runs the dialog (exec) and reads Value after it
// ended with QDialog::Accepted. OK (button or Enter) accepts a number within the bounds; a value
// outside them puts the previous value back in the field, selected, and the dialog stays open; a
// text that is not a number is refused the same way, with a short note under the field. Cancel
// (button or Escape) ends the dialog and leaves Value as it was.

#include <QDialog>

class QLineEdit;
class QPushButton;

class CEditIntervalDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int TemplateId = 14516;    // dialog template
    static constexpr int ValueFieldId = 14546;  // edit field of Value

    explicit CEditIntervalDlg(QWidget* parent = nullptr);

    float Value = 0.0f;    // the value being edited; exchanged with the field
    float Minimum = 0.0f;  // lowest accepted value
    float Maximum = 0.0f;  // highest accepted value

    // A float as the field shows it: 6 significant digits.
    static QString FormatValue(float value);
    // A field text as a float: leading and trailing blanks allowed; false when it is not a number.
    static bool ParseValue(const QString& text, float& value);

    QLineEdit* ValueField() const { return field; }
    QPushButton* OkButton() const { return ok; }
    QPushButton* CancelButton() const { return cancel; }

    // OK: checks the field against the bounds; ends the dialog only when it is within them.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Puts `value` in the field, focused, its whole text selected.
    void Refuse(float value, const QString& note);

    QLineEdit* field;
    QPushButton* ok;
    QPushButton* cancel;
};
