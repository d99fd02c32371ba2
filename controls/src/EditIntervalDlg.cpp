/*
 * A modal dialog that edits one float limited to Minimum..Maximum. The caller sets Value, Minimum
 * and Maximum, runs the dialog and, after an accepted result, reads Value. showEvent copies Value
 * into the line edit. accept parses the text and either stores it and closes, or restores the
 * previous value in the field and shows a tooltip with the reason.
 */
#include "controls/EditIntervalDlg.h"

#include "ui/ControlId.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

CEditIntervalDlg::CEditIntervalDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint),  // a modal frame, no caption
      field(new QLineEdit(this)),
      ok(new QPushButton(tr("OK"), this)),
      cancel(new QPushButton(tr("Cancel"), this)) {
    setModal(true);
    ui::SetControlId(field, ValueFieldId);
    ui::SetControlId(ok, 1);
    ui::SetControlId(cancel, 2);
    // OK is the default button, so Enter in the line edit runs accept. Cancel is kept out of the
    // auto-default role, so focusing it does not make it the default.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CEditIntervalDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CEditIntervalDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The dialog cannot be resized. It is at least 150 pixels wide even when the layout asks for
    // less.
    setFixedSize(sizeHint().expandedTo(QSize(150, 0)));
}

// The value is printed with six significant digits in 'g' format, so 0.1f shows as 0.1 rather than
// its full float expansion, and 1234567 shows as 1.23457e+06.
QString CEditIntervalDlg::FormatValue(float value) { return QString::number(static_cast<double>(value), 'g', 6); }

bool CEditIntervalDlg::ParseValue(const QString& text, float& value) {
    bool parsed = false;
    // The C locale makes a point the decimal separator whatever the user's locale, and trimming
    // ignores surrounding spaces. Non-finite results are refused, and on any failure value is left
    // untouched.
    const float number = QLocale::c().toFloat(text.trimmed(), &parsed);
    if (!parsed || !std::isfinite(number)) return false;
    value = number;
    return true;
}

void CEditIntervalDlg::showEvent(QShowEvent* event) {
    field->setText(FormatValue(Value));
    field->setFocus();
    field->selectAll();
    QDialog::showEvent(event);
}

void CEditIntervalDlg::accept() {
    const float kept = Value;
    float typed = 0.0f;
    // Returning without QDialog::accept keeps the dialog open for another try.
    if (!ParseValue(field->text(), typed)) return Refuse(kept, tr("Please enter a number."));
    // Both bounds are inclusive, so a value exactly equal to Minimum or Maximum is accepted.
    if (typed > Maximum || typed < Minimum)
        return Refuse(kept, tr("Enter a number between %1 and %2.").arg(FormatValue(Minimum), FormatValue(Maximum)));
    Value = typed;
    QDialog::accept();
}

void CEditIntervalDlg::Refuse(float value, const QString& note) {
    Value = value;
    field->setText(FormatValue(value));
    field->setFocus();
    field->selectAll();  // the whole text, the caret at its end and in view
    // The note appears just below the field's bottom-left corner, mapped to global coordinates.
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
}
