/*
 * Turns a control table into absolutely placed child widgets. Build measures the dialog font once
 * with BaseUnitsOf, maps each dialog-unit rectangle to pixels through MapDialogRect and MulDiv,
 * and lets CreateControl pick the Qt widget for each Kind. It then tags every numbered widget with
 * ui::SetControlId and sizes the dialog. ReplaceControl finds controls by those numbers, so it
 * only works after Build, swapping a placeholder for a custom widget while keeping its rectangle,
 * number and stacking place.
 */
#include "DialogTemplate.h"

#include "ui/ColorStatic.h"
#include "ui/ControlId.h"
#include "ui/EditEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <cstdlib>

namespace dialog_template {

// The advance of all 52 letters divided by 26 is twice the average width, and adding 1 before
// halving rounds it. For example, 338 pixels gives 338 / 26 = 13, then (13 + 1) / 2 = 7.
BaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

// The product is formed in 64 bits so that two large ints cannot overflow before the division.
int MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    // Rounding works on magnitudes and the sign is applied afterwards. For example, MulDiv(-5, 1,
    // 2) gives (5 + 1) / 2 = 3 and returns -3, so -2.5 rounds away from zero.
    const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect MapDialogRect(const BaseUnits& units, const QRect& dialogUnits) {
    // The platform maps the edges, so that adjacent rectangles stay adjacent in pixels.
    const int left = MulDiv(dialogUnits.x(), units.x, 4);
    const int top = MulDiv(dialogUnits.y(), units.y, 8);
    // With base unit 7, the mean-gray frame ends at unit 150 and the read-only edit starts there.
    // Both edges map to MulDiv(150, 7, 4) = 263, so no gap opens that a mapped width could leave.
    const int right = MulDiv(dialogUnits.x() + dialogUnits.width(), units.x, 4);
    const int bottom = MulDiv(dialogUnits.y() + dialogUnits.height(), units.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

// A throwaway combo box with the given font reports the height a closed list needs. Build calls
// this once per dialog.
int ClosedDropListHeight(const QFont& font) {
    QComboBox probe;
    probe.setFont(font);
    return probe.sizeHint().height();
}

namespace {

QWidget* CreateControl(QWidget* dialog, const Control& control) {
    // A null text becomes an empty string. Text is read as Latin-1, so each byte maps to one
    // character.
    const QString text = control.text != nullptr ? QString::fromLatin1(control.text) : QString();
    switch (control.kind) {
    case Kind::PushButton: {
        auto* button = new QPushButton(text, dialog);
        // Without this, a push button in a QDialog can become the default on focus. Turning it off
        // leaves DefPushButton as the only one that sets itself default.
        button->setAutoDefault(false);
        return button;
    }
    case Kind::DefPushButton: {
        auto* button = new QPushButton(text, dialog);
        button->setDefault(true);
        return button;
    }
    case Kind::PushLikeCheckBox: {
        auto* button = new QPushButton(text, dialog);
        button->setAutoDefault(false);
        button->setCheckable(true);
        return button;
    }
    case Kind::CheckBox: return new QCheckBox(text, dialog);
    // Every radio button has the dialog as its parent, and Qt makes sibling radio buttons
    // exclusive, which is what forms the dialog's single group.
    case Kind::RadioButton: return new QRadioButton(text, dialog);
    case Kind::GroupBox: return new QGroupBox(text, dialog);
    case Kind::Label:
    case Kind::LabelCenter: {
        auto* label = new QLabel(text, dialog);
        label->setAlignment((control.kind == Kind::LabelCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        return label;
    }
    case Kind::Edit: return new QLineEdit(text, dialog);
    case Kind::EditEx: {
        // CEditEx is constructed with its parent only, so the text is set afterwards.
        auto* edit = new CEditEx(dialog);
        edit->setText(text);
        return edit;
    }
    case Kind::ReadOnlyEdit: {
        auto* edit = new QLineEdit(text, dialog);
        edit->setReadOnly(true);
        return edit;
    }
    // The list gets no text and no items here; the dialog classes fill it.
    case Kind::DropList: return new QComboBox(dialog);
    case Kind::VerticalTrackbar: {
        auto* slider = new QSlider(Qt::Vertical, dialog);
        slider->setTickPosition(QSlider::TicksBothSides);
        return slider;
    }
    case Kind::Frame: {
        auto* frame = new QFrame(dialog);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return frame;
    }
    case Kind::ColorSwatch: {
        auto* swatch = new CColorStatic(dialog);
        swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return swatch;
    }
    }
    // Reached only for a value outside the Kind enumerators, and Build skips the resulting null.
    return nullptr;
}

}  // namespace

// On a missing control or a null replacement, the replacement is deleted (a no-op for null) and
// null is returned.
QWidget* ReplaceControl(QWidget* dialog, int id, QWidget* replacement) {
    QWidget* old = ui::FindControl(dialog, id);
    if (old == nullptr || replacement == nullptr) {
        delete replacement;
        return nullptr;
    }
    // The replacement takes the old control's parent, so it also works for a control nested below
    // the dialog.
    replacement->setParent(old->parentWidget());
    replacement->setGeometry(old->geometry());
    // Stacking the replacement under the old control before deleting it gives the replacement
    // exactly the old control's place among its siblings.
    replacement->stackUnder(old);
    // The old control's number is cleared before the replacement takes it, so a lookup by number
    // never sees two controls with it.
    ui::SetControlId(old, 0);
    ui::SetControlId(replacement, id);
    // isHidden reflects only an explicit hide, so this still copies the right state when the
    // dialog itself is not shown yet.
    replacement->setVisible(!old->isHidden());
    delete old;
    return replacement;
}

QSize Build(QWidget* dialog, const Template& table) {
    const BaseUnits units = BaseUnitsOf(dialog->font());
    // Computed once, because every drop list in the table uses it.
    const int dropListHeight = ClosedDropListHeight(dialog->font());
    for (const Control& control : table.controls) {
        QWidget* widget = CreateControl(dialog, control);
        if (widget == nullptr) continue;
        QRect rect = MapDialogRect(units, QRect(control.x, control.y, control.cx, control.cy));
        // The table's height for a drop list (for example 60) is the open list's, so the closed
        // control takes the font's height instead.
        if (control.kind == Kind::DropList) rect.setHeight(dropListHeight);
        widget->setGeometry(rect);
        if (control.id != IDC_STATIC) ui::SetControlId(widget, control.id);
        // Frames lie beneath the controls they surround.
        if (control.kind == Kind::GroupBox) widget->lower();
    }
    // Mapping a rectangle at the origin makes its size equal to the mapped client size.
    const QSize size = MapDialogRect(units, QRect(0, 0, table.cx, table.cy)).size();
    dialog->resize(size);
    return size;
}

}  // namespace dialog_template
